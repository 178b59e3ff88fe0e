#pragma once
#include <memory>

#include "active/ActivePublicationProcessor.h"
#include "core/Logger.h"

// The handler of the publication reader's condition: runs the publication processor, which it keeps alive.
class ActivePublicationEventsHandler {
public:
    explicit ActivePublicationEventsHandler(std::shared_ptr<ActivePublicationProcessor> processor)
        : m_processor(std::move(processor)) {
        ZLOG_TRACE << "ActivePublicationEventsHandler";
    }

    void operator()() const { static_cast<DataProcessor&>(*m_processor).Operation(); }

private:
    std::shared_ptr<ActivePublicationProcessor> m_processor;
};
