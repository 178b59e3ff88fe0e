#include "core/PolledSample.h"

#include "core/DDSSample.h"

PolledSample::PolledSample(const DissectedSample& sample)
    : DissectedSample(nullptr, nullptr, sample.DataType()), m_engineKind(sample.Type()) {
    m_processor = sample.m_processor;
    m_typeName = sample.m_typeName;
    m_bufferMaxSize = sample.m_bufferMaxSize;
    try {
        m_json = sample.JsonText();
    } catch (...) {
        m_jsonError = std::current_exception();
    }
    const std::map<std::string, std::string>& map = sample.m_sample->m_outputter.m_outputMap;
    size_t bytes = 0;
    for (const auto& [key, value] : map) {
        bytes += key.size() + value.size();
    }
    m_mapText.reserve(bytes);
    m_mapEnds.reserve(2 * map.size());
    for (const auto& [key, value] : map) {
        m_mapText += key;
        m_mapEnds.push_back(static_cast<uint32_t>(m_mapText.size()));
        m_mapText += value;
        m_mapEnds.push_back(static_cast<uint32_t>(m_mapText.size()));
    }
    const std::vector<uint8_t>& buffer = sample.m_sample->m_outputter.m_buffer;
    m_buffer.assign(buffer.begin(), buffer.end());
}

std::string PolledSample::JsonText() const {
    if (m_jsonError) {
        std::rethrow_exception(m_jsonError);
    }
    return m_json;
}

std::map<std::string, std::string> PolledSample::Map() const {
    std::map<std::string, std::string> map;
    uint32_t start = 0;
    for (size_t entry = 0; entry + 1 < m_mapEnds.size(); entry += 2) {
        const uint32_t keyEnd = m_mapEnds[entry];
        const uint32_t valueEnd = m_mapEnds[entry + 1];
        map.emplace_hint(map.end(), m_mapText.substr(start, keyEnd - start),
                         m_mapText.substr(keyEnd, valueEnd - keyEnd));
        start = valueEnd;
    }
    return map;
}
