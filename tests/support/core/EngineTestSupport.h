#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineConfiguration.h"
#include "support/ScratchDirectory.h"

// The weather station's DDS-XML files of tests/data/core/introspection.
std::filesystem::path IntrospectionDataDir();

// An engine configuration in TYPE_INTROSPECTION over the given DDS-XML paths (the station's participant file when
// none are given).
Zendrix::EngineConfiguration IntrospectionConfiguration(std::vector<std::string> ddsPaths = {});

// The text of the std::runtime_error that call throws, or "no error".
std::string ErrorOf(const std::function<void()>& call);

// A scratch working directory with the process log configured at trace into it for the test's lifetime, parked
// afterwards so that the directory can go.
class EngineTestEnvironment {
public:
    EngineTestEnvironment();
    ~EngineTestEnvironment();
    EngineTestEnvironment(const EngineTestEnvironment&) = delete;
    EngineTestEnvironment& operator=(const EngineTestEnvironment&) = delete;

    const std::filesystem::path& WorkDir() const { return m_work.Path(); }

private:
    ScratchDirectory m_work;
};
