// Test-only extension: feeds samples into the sample sink of the engine behind a Python Orvanta object from a C++
// thread that has never run Python, the way the engine's workers deliver them.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PyOrvanta.h"
#include "core/DDSEngine.h"
#include "core/DDSSample.h"
#include "core/OrvantaInternals.h"
#include "passive/PassiveDissectedSample.h"
#include "support/CapturedLog.h"

namespace {

// The samples carry no typed columns; the list outlives every sample a test keeps.
const std::vector<Column*> kNoColumns;

// The text of each handler failure that the sink logged ("The listener's HANDLER failed: TEXT"), in order.
std::vector<std::string> HandlerFailures(const CapturedLog& log) {
    static const std::string failed = " failed: ";
    std::vector<std::string> failures;
    for (const CapturedLog::Record& record : log.Records()) {
        const size_t at = record.message.find(failed);
        if (record.severity == "error" && record.message.rfind("The listener's ", 0) == 0 && at != std::string::npos) {
            failures.push_back(record.message.substr(at + failed.size()));
        }
    }
    return failures;
}

// Delivers count samples, each with the given type name, flat map and JSON member "text", on a new thread; the
// interpreter lock is released meanwhile, so handlers can take it. Returns the text of each handler failure, which
// the sink catches and logs.
py::list Deliver(py::object engineObject, bool discovery, const std::string& typeName,
                                 const std::map<std::string, std::string>& values, const std::string& text,
                                 int count) {
    Zendrix::Orvanta::OrvantaImpl* impl = OrvantaInternals::Impl(engineObject.cast<PyOrvanta&>().Engine());
    if (impl == nullptr || !impl->m_engine) {
        throw std::runtime_error("the engine object holds no engine");
    }
    DDSEngine& engine = *impl->m_engine;
    CapturedLog log;
    {
        py::gil_scoped_release release;
        std::thread worker([&] {
        for (int i = 0; i < count; ++i) {
            auto data = std::make_shared<DDSSample>(0, nullptr, &kNoColumns, engine.m_engineConfig);
            data->m_outputter.m_outputMap = values;
            data->m_outputter.m_sampleJson["text"] = text;
            auto sample =
                std::make_shared<PassiveDissectedSample>(data, nullptr, discovery ? DISCOVERY_DATA : USER_DATA);
            sample->m_typeName = typeName;
            engine.m_sampleSink(sample, nullptr);
        }
    });
        worker.join();
    }
    py::list texts;
    for (const std::string& failure : HandlerFailures(log)) {
        texts.append(failure);
    }
    return texts;
}

} // namespace

PYBIND11_MODULE(zendrix_sink_hook, module) {
    module.def("deliver", &Deliver, py::arg("engine"), py::arg("discovery"), py::arg("typeName"), py::arg("values"),
               py::arg("text"), py::arg("count") = 1);
}
