#include "support/CapturedLog.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <sstream>

class CapturedLog::Backend
    : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
    void consume(const boost::log::record_view& record) {
        std::ostringstream severity;
        if (auto level = boost::log::extract<boost::log::trivial::severity_level>("Severity", record)) {
            severity << *level;
        }
        std::string message;
        if (auto text = record[boost::log::expressions::smessage]) {
            message = *text;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back({severity.str(), message});
    }

    std::vector<Record> Records() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

CapturedLog::CapturedLog()
    : m_backend(boost::make_shared<Backend>()),
      m_sink(boost::make_shared<boost::log::sinks::synchronous_sink<Backend>>(m_backend)) {
    boost::log::core::get()->add_sink(m_sink);
}

CapturedLog::~CapturedLog() {
    boost::log::core::get()->remove_sink(m_sink);
}

std::vector<CapturedLog::Record> CapturedLog::Records() const {
    return m_backend->Records();
}

size_t CapturedLog::Count(const std::string& severity, const std::string& message) const {
    const std::vector<Record> records = Records();
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const Record& record) {
        return record.severity == severity && record.message == message;
    }));
}
