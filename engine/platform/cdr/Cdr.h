#pragma once
// The XCDR codec: serialized payloads to DynamicData and back, key-only payloads, key hashes.
//
// Payloads begin with the 4-byte encapsulation header (Encapsulation.h): the identifier selects XCDR1 or XCDR2, the
// byte order and how the outermost aggregate is laid out; the last two bits of the options count the padding at
// the end. Everything after it is read through one bounds-checked CdrReader whose alignment origin is the first
// byte after the header.
//
// Layout rules (DDS-XTypes 1.3, 7.4):
//   XCDR1  primitives aligned to their size (up to 8). Final and appendable aggregates: members in order. Optional
//          members and every member of a mutable aggregate sit behind a parameter header (16-bit id and length, or
//          PID_EXTENDED with a 32-bit id and length); a value is aligned from its own start; a mutable list ends
//          with PID_LIST_END (or with the bytes of its enclosing region); an absent optional has length 0.
//   XCDR2  alignment capped at 4, so 8-byte values sit on 4-byte boundaries. Appendable aggregates and arrays or
//          sequences of non-primitive elements start with a DHEADER (byte length); mutable aggregates have a
//          DHEADER and an EMHEADER per member (must-understand flag, length code LC, member id; LC 4 carries a
//          NEXTINT length, LC 5-7 reuse the member's own first word as the length or element count); optional
//          members of other aggregates have a presence byte.
//   Both   strings: length with the NUL, bytes, NUL; wide strings: length in bytes, UTF-16 units, no NUL; unions:
//          discriminator, then the selected case (nothing when no label matches and there is no default case).
// The outermost aggregate follows the encapsulation where it differs from the declared extensibility (a D_CDR2
// payload of a type declared final is read with its DHEADER), except that a mutable type is refused in anything but
// a parameter-list encapsulation, where its members could not be told apart. Nested aggregates follow their
// declared extensibility. Members of a mutable type are matched by id; unknown ids are skipped unless flagged
// must-understand; members missing from the payload keep their defaults (optional ones stay unset); a shorter or
// longer appendable aggregate keeps defaults or skips the rest of its DHEADER.
//
// Hostile input: every read checks the bytes left; each DHEADER, parameter and EMHEADER length narrows the reader
// to its region; string and sequence lengths are checked against the bound and the bytes left (times the fewest
// bytes an element can take) before anything is allocated, and so is a large default value against the payload's
// size; values nest no deeper than their type, which DynamicType::MAX_NESTING bounds. A failure is a
// CdrError (a std::runtime_error) naming the type, the member path and the byte offset from the payload's start.
//
// Storage and speed: Decode copies the new sample from a per-thread default prototype (SamplePrototype) and writes
// straight into its nodes (the layout
// DynamicData.h describes): primitive members into their structure's byte block through a per-thread StructPlan of
// each structure, texts into their node's bytes, primitive arrays and sequences as one block copied with memcpy
// (swapped in place when the byte orders differ). Nothing is logged on this path.
//
// Who owns what: the decoder and encoder are short-lived per call; the reader and writer own no bytes but the
// encoder's output; StructPlan and SamplePrototype tables are per thread and keep their types alive.
#include "platform/cdr/Encapsulation.h"
#include "platform/data/DynamicData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A full sample from a payload that starts with its encapsulation header.
DynamicData Decode(const TypePtr& type, std::span<const std::byte> payload);

// A key-only payload (dispose, unregister): a sample whose key members are set and all others default. Accepts the
// key holder in the type's own form and the bare key members (Cyclone DDS's XCDR2 form).
DynamicData DecodeKey(const TypePtr& type, std::span<const std::byte> payload);

// A payload of `data` in the given encapsulation; the default is what common peers send, XCDR1 little endian (CDR
// for final and appendable types, PL_CDR for mutable ones).
std::vector<std::byte> Encode(const DataView& data, CdrVersion version = CdrVersion::XCDR1, bool littleEndian = true);
std::vector<std::byte> Encode(const DynamicData& data, CdrVersion version = CdrVersion::XCDR1,
                              bool littleEndian = true);
// A payload in exactly the encapsulation `encapsulationId` (throws for an unknown id, XCDR1 with a DHEADER, or a
// mutable type outside a parameter-list encapsulation).
std::vector<std::byte> EncodeAs(const DataView& data, uint16_t encapsulationId);

// The encapsulation Encode chooses for a sample of `type`.
const Encapsulation& NaturalEncapsulation(const DynamicType& type, CdrVersion version, bool littleEndian);

// The RTPS key hash of a sample's instance.
std::array<uint8_t, 16> ComputeKeyHash(const DataView& sample);
std::array<uint8_t, 16> ComputeKeyHash(const DynamicData& sample);

} // namespace platform
