#pragma once
#include <string>

#include "FactoryConfiguration.h"

namespace Zendrix {

// The library's entry point.
class Orvanta {
public:
    // The library's version text, "major.minor.patch.build".
    static std::string Version();

    // Configures the process (its log) once; throws std::runtime_error "EngineFactory is already configured" on a
    // second call before FinalizeFactory, and the log set-up's error when the log directory does not exist.
    static void SetFactoryConfiguration(const FactoryConfiguration& configuration);

    // Flushes the log and allows a new SetFactoryConfiguration; does nothing on an unconfigured process.
    static void FinalizeFactory();
};

} // namespace Zendrix
