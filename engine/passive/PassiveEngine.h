#pragma once
// The engine of the modes that do not join the domain. In this build it covers TYPE_INTROSPECTION: Init loads the
// DDS-XML world, starts the main thread pool and creates the engine's database with the sample sink; the capture
// pipeline of the monitoring modes is not part of it yet.
#include <boost/asio/thread_pool.hpp>

#include <memory>

#include "core/DDSEngine.h"

class PassiveEngine : public DDSEngine {
public:
    explicit PassiveEngine(std::shared_ptr<EngineConfig> engineConfig);
    // Stops and joins the pool, also after an Init that failed half way or without Terminate.
    ~PassiveEngine() override;

    // Exceptions of every step pass on unchanged and leave the engine as far as it got.
    void Init();
    // Stops and joins the pool, then releases the database and the configuration. Safe on a partly built engine
    // and when called again.
    void Terminate();

private:
    void StopThreadPool();

    std::shared_ptr<boost::asio::thread_pool> m_mainThreadPool;
};
