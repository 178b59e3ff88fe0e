/*
 * Maps between payload encapsulation ids and the version, layout and byte order they stand for.
 * Both look-ups scan one constant table, so a search by id and a search by properties reach the
 * same row. The rows are static, so returned pointers and references stay valid.
 */
#include "platform/cdr/Encapsulation.h"

#include <array>
#include <stdexcept>

namespace platform {
namespace {

using V = CdrVersion;
using L = CdrLayout;

constexpr std::array<Encapsulation, 10> TABLE{{
    {CDR_BE, "CDR_BE", V::XCDR1, L::PLAIN, false},
    {CDR_LE, "CDR_LE", V::XCDR1, L::PLAIN, true},
    {PL_CDR_BE, "PL_CDR_BE", V::XCDR1, L::PARAMETER_LIST, false},
    {PL_CDR_LE, "PL_CDR_LE", V::XCDR1, L::PARAMETER_LIST, true},
    {CDR2_BE, "CDR2_BE", V::XCDR2, L::PLAIN, false},
    {CDR2_LE, "CDR2_LE", V::XCDR2, L::PLAIN, true},
    {D_CDR2_BE, "D_CDR2_BE", V::XCDR2, L::DELIMITED, false},
    {D_CDR2_LE, "D_CDR2_LE", V::XCDR2, L::DELIMITED, true},
    {PL_CDR2_BE, "PL_CDR2_BE", V::XCDR2, L::PARAMETER_LIST, false},
    {PL_CDR2_LE, "PL_CDR2_LE", V::XCDR2, L::PARAMETER_LIST, true},
}};

} // namespace

// An id without a row, such as 0x0004, gives null, so callers test the result before use.
const Encapsulation* FindEncapsulation(uint16_t id) {
    for (const Encapsulation& row : TABLE) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// XCDR1 with DELIMITED is the one pairing without a row and ends in the throw.
const Encapsulation& EncapsulationFor(CdrVersion version, CdrLayout layout, bool littleEndian) {
    for (const Encapsulation& row : TABLE) {
        if (row.version == version && row.layout == layout && row.littleEndian == littleEndian) {
            return row;
        }
    }
    // XCDR1 has no delimited layout.
    throw std::runtime_error("There is no XCDR1 encapsulation with a delimiter header");
}

} // namespace platform
