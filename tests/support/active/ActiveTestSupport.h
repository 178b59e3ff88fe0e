#pragma once
// Configurations and endpoints for tests of the active engine's parts that need no participant: readers and
// writers not bound to Fast DDS entities.
#include <memory>
#include <string>

#include "config/EngineConfig.h"
#include "platform/domain/DataReader.h"
#include "platform/domain/Topic.h"

// JSON and map output on; a participant definition that registers KeyedSeq under "PerfSeq" and OneULong under its
// own name.
std::shared_ptr<EngineConfig> RegisteringConfig();

std::shared_ptr<platform::Topic> KeyedSeqTopic(const std::string& name);
// A reader of KeyedSeq named `name` (empty: without entity name) on topic `topic`.
std::shared_ptr<platform::DataReader> KeyedSeqReader(const std::string& name, const std::string& topic);
