#include "passive/capture/RTPSParameterListReader.h"

#include "platform/rtps/RTPSIds.h"

namespace {
constexpr size_t PARAMETER_HEADER = 4;
}

RTPSParameterListReader::Step RTPSParameterListReader::Next() {
    if (m_reader.Remaining() < PARAMETER_HEADER) {
        return Step::Malformed;
    }
    m_id = m_reader.ReadUnaligned<uint16_t>();
    const uint16_t length = m_reader.ReadUnaligned<uint16_t>();
    if (m_id == RTPSParameterIds::PID_SENTINEL) {
        m_value = {};
        return Step::End;
    }
    if (m_reader.Remaining() < length) {
        return Step::Malformed;
    }
    m_value = m_reader.ReadBytes(length);
    return Step::Parameter;
}

bool RTPSParameterListReader::Skip(platform::CdrReader& reader) {
    RTPSParameterListReader list(reader);
    for (;;) {
        switch (list.Next()) {
        case Step::Parameter:
            continue;
        case Step::End:
            return true;
        case Step::Malformed:
            return false;
        }
    }
}
