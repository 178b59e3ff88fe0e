#pragma once
// The key under which the passive engine files writers and participants: the three GUID-prefix groups of four bytes,
// each read as a little-endian number, then the entity id read as a big-endian number (so it equals the entity id
// as DDS-RTPS writes it). Keys order lexicographically, so the writers of one participant are listed together.
#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/rtps/RTPSIds.h"

using RTPSGuidKey = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

// ENTITYID_PARTICIPANT of DDS-RTPS, the entity id under which participant records are found.
constexpr uint32_t PARTICIPANT_ENTITY_ID = RTPSEntityIds::PARTICIPANT;

inline RTPSGuidKey MakeRTPSGuidKey(const std::array<uint32_t, 3>& prefixWords, uint32_t entityId) {
    return RTPSGuidKey(prefixWords[0], prefixWords[1], prefixWords[2], entityId);
}

// The key of a GUID given as its 16 wire bytes.
RTPSGuidKey MakeRTPSGuidKey(const std::array<uint8_t, 16>& guid);

// The 16 bytes of a GUID written as hexadecimal digits, two per byte, high digit first: at most 32 digits, no "0x";
// bytes the text does not reach stay 0, and a single digit left at the end is ignored. Throws std::invalid_argument
// "Invalid input string" for a character that is not a hexadecimal digit and for more than 32 digits.
std::array<uint8_t, 16> ParseGuidText(const std::string& text);

// The entity id, the key's fourth word.
inline uint32_t& EntityIdOf(RTPSGuidKey& key) {
    return std::get<3>(key);
}
inline uint32_t EntityIdOf(const RTPSGuidKey& key) {
    return std::get<3>(key);
}

// The three GUID-prefix words, the key's first three (the participant's part).
inline std::array<uint32_t, 3> PrefixWordsOf(const RTPSGuidKey& key) {
    return {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
}
