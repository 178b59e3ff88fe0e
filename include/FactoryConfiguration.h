#pragma once
#include "LoggerConfiguration.h"
#include "ZendrixExport.h"

namespace Zendrix {

// Settings of the process-wide engine factory; a default-constructed one is what Init applies when the host
// configured no factory.
class ZENDRIX_API FactoryConfiguration {
public:
    FactoryConfiguration() = default;
    ~FactoryConfiguration() = default;

    LoggerConfiguration loggerConfiguration;
};

} // namespace Zendrix
