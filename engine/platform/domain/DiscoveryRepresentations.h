#pragma once
// Adds the data representations of our endpoints to their discovery announcements (the DATA submessages of the
// built-in publication and subscription writers) where Fast DDS 2.9 leaves them out. Without it other vendors take
// our readers for XCDR1-only ones, and never match their XCDR2-only writers (appendable and mutable types).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/domain/WriterRepresentations.h"
#include "platform/rtps/RTPSIds.h"

namespace platform {

// The data-representation parameter and the representation ids it lists.
using RTPSParameterIds::PID_DATA_REPRESENTATION;
inline constexpr int16_t XCDR1_REPRESENTATION = 0;
inline constexpr int16_t XCDR2_REPRESENTATION = 2;

// `message`: one RTPS message. Reader announcements get XCDR1 and XCDR2 (what our codec reads); writer announcements
// get what `writers` gives for their type name. Announcements that list representations already, other submessages
// and malformed messages are left as they are. Returns the new message, or nothing when none was changed.
std::optional<std::vector<uint8_t>> AnnounceRepresentations(std::span<const uint8_t> message,
                                                            const WriterRepresentations& writers);

} // namespace platform
