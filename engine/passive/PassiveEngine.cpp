#include "passive/PassiveEngine.h"

#include "config/EngineConfig.h"
#include "core/EngineDB.h"
#include "core/Logger.h"

PassiveEngine::PassiveEngine(std::shared_ptr<EngineConfig> engineConfig) : DDSEngine(std::move(engineConfig)) {}

PassiveEngine::~PassiveEngine() {
    StopThreadPool();
}

void PassiveEngine::Init() {
    ZLOG_DEBUG << "Init";
    DDSEngine::Init();
    m_mainThreadPool = std::make_shared<boost::asio::thread_pool>(m_engineConfig->m_threadPoolSize);
    m_sampleSink = MakeSampleSink();
    m_engineDB = std::make_shared<EngineDB>(m_engineConfig, m_sampleSink);
}

void PassiveEngine::Terminate() {
    ZLOG_DEBUG << "Terminate";
    StopThreadPool();
    m_engineDB.reset();
    m_engineConfig.reset();
}

void PassiveEngine::StopThreadPool() {
    if (m_mainThreadPool) {
        m_mainThreadPool->stop();
        m_mainThreadPool->join();
        m_mainThreadPool.reset();
    }
}
