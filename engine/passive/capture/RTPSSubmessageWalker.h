#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Walks the submessages of one RTPS message, from behind its header to its end.
//
// A submessage's length is 4 + octetsToNextHeader; 0 means "to the end of the message" except for PAD and INFO_TS,
// whose 0 is their real length. The walk normalises octetsToNextHeader in place: a big-endian submessage (E flag
// clear) gets the field's two bytes swapped, so that the submessage decoders and every later reader of the shared
// message bytes read it little-endian. A message is therefore walked once. The walk ends when fewer than 4 bytes are
// left for a submessage header, or at a submessage that claims more bytes than the message holds (the rest of the
// message is not trusted).
class RTPSSubmessageWalker {
public:
    struct Submessage {
        size_t offset = 0; // of the submessage's first byte in the message
        uint8_t id = 0;
        uint8_t flags = 0;
        std::span<const uint8_t> bytes; // the whole submessage, header included

        bool LittleEndian() const;
    };

    enum class Step { Submessage, End, Truncated };

    RTPSSubmessageWalker(std::vector<uint8_t>& message, size_t start) : m_message(message), m_position(start) {}

    // The next submessage into `submessage`; End or Truncated when there is none.
    [[nodiscard]] Step Next(Submessage& submessage);

    // The samples of an RTPS message, whose submessages are walked as Next walks them: its DATA and batch
    // submessages (a batch counts as one). Reads the message only, so a message counted is walked again as it came.
    static uint64_t CountSamples(std::span<const uint8_t> rtpsMessage);

private:
    std::vector<uint8_t>& m_message;
    size_t m_position;
};
