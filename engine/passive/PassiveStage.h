#pragma once
// What the stages of the passive pipeline have in common: the passive engine's database behind the engine's
// database reference, the run that takes one queued item and keeps every exception of its processing inside, and
// the discovery sample that each decoded announcement becomes.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "EngineEnumerations.h"
#include "core/DissectedSampleSink.h"
#include "core/Logger.h"
#include "passive/capture/MessageQueueManager.h"

class DataProcessor;
class DDSSample;
class EngineDB;
class PassiveDiscoveryRecord;
class PassiveEngineDB;
class RTPSDataSubMessage;

namespace PassiveStage {

// How a stage's runs log: its name in the line of an exception that ends a run, and the text (after "Operation")
// and level of the line of a run that finds no item, which happens only while the engine shuts down.
struct Consumer {
    std::string_view name;
    std::string_view noItem;
    Zendrix::LogSeverityLevel noItemLevel;
};

// The passive engine's database; throws std::runtime_error "<stage> needs the passive engine's database" when the
// engine's database is of another kind.
PassiveEngineDB& Database(const std::shared_ptr<EngineDB>& engineDB, std::string_view stage);

template <class Item>
std::shared_ptr<Item> Pop(MessageQueueManager<Item>& queue) {
    return queue.Pop();
}

// A queue that is gone holds no item.
template <class Item>
std::shared_ptr<Item> Pop(const std::weak_ptr<MessageQueueManager<Item>>& queue) {
    if (auto owned = queue.lock()) {
        return owned->Pop();
    }
    return nullptr;
}

// Takes one item off the queue and processes it. An exception of either step is logged and ends the run. Returns
// the item taken, empty when there was none.
template <class Queue, class Process>
auto RunOneItem(const Consumer& consumer, Queue& queue, Process&& process) -> decltype(Pop(queue)) {
    decltype(Pop(queue)) item;
    try {
        item = Pop(queue);
        if (!item) {
            ZLOG(consumer.noItemLevel) << "Operation" << consumer.noItem;
            return item;
        }
        process(item);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Exception in " << consumer.name << ": " << error.what();
    }
    return item;
}

// RunOneItem for a stage whose items others wait for: `done` gets the item taken, once it is processed or failed,
// also when an exception that RunOneItem does not keep inside ends the run (it passes on afterwards).
template <class Item, class Process, class Done>
void RunOneItemAndReport(const Consumer& consumer, const std::weak_ptr<MessageQueueManager<Item>>& queue,
                         Process&& process, const Done& done) {
    std::shared_ptr<Item> taken; // kept until reported: the item's address identifies it to whoever waits
    try {
        RunOneItem(consumer, queue, [&](const std::shared_ptr<Item>& item) {
            taken = item;
            process(item);
        });
    } catch (...) {
        done(taken.get());
        throw;
    }
    if (taken) {
        done(taken.get());
    }
}

// Keeps the headers of the announcing message with the record.
void KeepHeaders(PassiveDiscoveryRecord& record, const RTPSDataSubMessage& message);

// Assembles the discovery sample of one announcement and hands it to the sink: its metadata (the topic name, the
// domain when known, the sample information of the message), the record's values written by `feed`, then the
// metadata block. Throws what building or delivering the sample throws.
void EmitDiscoverySample(DataProcessor& producer, const DissectedSampleSink& sink, std::string topicName,
                         std::optional<int64_t> domainId, const std::shared_ptr<RTPSDataSubMessage>& message,
                         std::shared_ptr<PassiveDiscoveryRecord> record,
                         const std::function<void(const std::shared_ptr<DDSSample>&)>& feed);

} // namespace PassiveStage
