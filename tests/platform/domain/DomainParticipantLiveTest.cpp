// Our participant against real peers on the loopback interface: Cyclone DDS's ddsperf publishing and subscribing
// KeyedSeq, and a second participant of our own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <set>
#include <thread>

#include "platform/domain/AsyncWaitSet.h"
#include "platform/domain/DomainParticipant.h"
#include "platform/domain/ParticipantFactory.h"
#include "platform/xml/QosProvider.h"
#include "support/PeerProcess.h"
#include "support/ScratchDirectory.h"
#include "support/platform/RecordedTypes.h"

namespace platform {
namespace {

using testing_support::PeerProcess;

// Shared with ddsperf: as the topic of our own participant it makes both sides match, and in the
// discovery test it picks ddsperf's writer out of the announcements.
constexpr const char* DDSPERF_TOPIC = "DDSPerfRDataKS";
constexpr auto PATIENCE = std::chrono::seconds(15); // bound of every wait; the peers end sooner

// Keep-all goes with reliable because a keep-last history may replace samples that were not taken
// yet, whatever the reliability. The tests that check for each sequence number rest on both.
QosPolicies Reliable(QosEntityKind kind) {
    QosPolicies qos = QosPolicies::Defaults(kind);
    qos.reliability.kind = ReliabilityKind::RELIABLE;
    qos.history.kind = HistoryKind::KEEP_ALL;
    return qos;
}

// One topic of KeyedSeq, with a reader "Subscriber::Reader" and a writer "Publisher::Writer".
ParticipantConfig KeyedSeqParticipant(int32_t domainId, const std::string& topicName) {
    ParticipantConfig config;
    config.name = "Lib::Participant";
    // Each test uses a domain number of its own, so participants of tests running at the same time
    // do not discover each other. A new test needs an unused number.
    config.domainId = domainId;
    config.qos = QosPolicies::Defaults(QosEntityKind::PARTICIPANT);
    config.topics.push_back({topicName, "KeyedSeq", "KeyedSeq", recorded::KeyedSeq(),
                             QosPolicies::Defaults(QosEntityKind::TOPIC)});
    // Each participant built here has both ends of the topic. Where a test uses two of them, it
    // writes through one and reads through the other; in the discovery tests the extra writer is
    // what allows checking that a participant does not report its own.
    config.publishers.push_back({"Publisher", QosPolicies::Defaults(QosEntityKind::PUBLISHER),
                                 {{"Writer", topicName, Reliable(QosEntityKind::DATAWRITER)}}});
    config.subscribers.push_back({"Subscriber", QosPolicies::Defaults(QosEntityKind::SUBSCRIBER),
                                  {{"Reader", topicName, Reliable(QosEntityKind::DATAREADER)}}});
    return config;
}

// Collects what a reader's handler takes on a wait-set thread.
class ReaderSink {
public:
    // The handler keeps a bare pointer to this sink and a reference to the wait set, so both have
    // to outlive its last run.
    void Attach(AsyncWaitSet& waitSet, const std::shared_ptr<DataReader>& reader) {
        const StatusConditionPtr condition = reader->GetStatusCondition();
        // Limits the trigger to arriving data; a mere match with a writer does not run the
        // handler.
        condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
        // Weak references: the condition owns the handler, and the reader owns the condition.
        condition->SetHandler([this, &waitSet, weakReader = std::weak_ptr(reader)] {
            // The shared pointer is held for the whole run, so the reader cannot go away between
            // Take and UnlockCondition.
            const std::shared_ptr<DataReader> reader = weakReader.lock();
            if (!reader) {
                return;
            }
            // Take comes before UnlockCondition: once unlocked, the condition may run this handler
            // on another worker, which should find only newer data. From there on two runs can
            // overlap, so the order in which batches reach m_samples is fixed only with a single
            // worker.
            std::vector<ReaderSample> taken = reader->Take();
            waitSet.UnlockCondition(reader->GetStatusCondition());
            std::lock_guard lock(m_mutex);
            // The name belongs to the calling thread, so it has to be asked for here on the worker
            // and not later by the test.
            m_threadNames.insert(AsyncWaitSet::CurrentThreadName());
            for (ReaderSample& sample : taken) {
                m_samples.push_back(std::move(sample));
            }
            m_changed.notify_all();
        });
        waitSet.AttachCondition(condition);
    }

    // Waits, bounded, until `predicate` holds for the samples; returns whether it does.
    template <class Predicate>
    bool WaitFor(Predicate predicate) {
        // The predicate is checked before the first wait, so samples that arrived earlier count
        // too. It runs with m_mutex held and therefore must use its argument and not call
        // Samples(), which would lock the same mutex again.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return predicate(m_samples); });
    }

    // Returns a copy made under the lock, so a test can go through it while workers still append.
    std::vector<ReaderSample> Samples() {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    std::set<std::string> ThreadNames() {
        std::lock_guard lock(m_mutex);
        return m_threadNames;
    }

private:
    // Guards both collections below: the workers fill them while the test thread reads them.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ReaderSample> m_samples;
    std::set<std::string> m_threadNames;
};

class DomainParticipantLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function only, so a derived SetUp goes on running and has
        // to ask IsSkipped() itself.
        if (!testing_support::OnlyLoopbackIsUp()) {
            GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
        }
        // The setting is static and thus shared by the tests of one process. Setting it here makes
        // a test start with entities that are enabled on creation, whatever an earlier one left.
        ParticipantFactory::SetAutoenableCreatedEntities(true);
    }
};

TEST_F(DomainParticipantLiveTest, ReadsAndDecodesKeyedSeqThatDdsperfPublishes) {
    const auto participant = DomainParticipant::Create(KeyedSeqParticipant(11, DDSPERF_TOPIC));
    const auto reader = participant->LookupDataReader("Subscriber::Reader");
    ASSERT_NE(reader, nullptr);
    // Two workers, so that handler runs can overlap once the condition is unlocked.
    AsyncWaitSet waitSet({.threadPoolSize = 2, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    ReaderSink sink;
    sink.Attach(waitSet, reader);
    waitSet.Start();

    // ddsperf counts only other ddsperf instances as matching participants, so it writes from the start; samples
    // written before our reader matched are not delivered to it (volatile durability).
    PeerProcess ddsperf({"ddsperf", "-i", "11", "-D", "5", "pub", "20Hz", "size", "100"}, 12);
    // At 20 Hz for 5 s ddsperf writes about 100 samples; ten of them take half a second after
    // matching, which leaves ample time for discovery.
    ASSERT_TRUE(sink.WaitFor([](const auto& samples) { return samples.size() >= 10; })) << ddsperf.Output();
    ddsperf.Stop();
    // Stopped before the checks, so that the samples and the thread names read below are final.
    waitSet.Stop();

    // Two workers may hand over their batches in either order: each sequence number arrives once.
    std::set<uint32_t> sequenceNumbers;
    for (const ReaderSample& sample : sink.Samples()) {
        if (!sample.info.validData) {
            continue; // ddsperf unregisters its instance when stopped
        }
        EXPECT_EQ(sample.data.Get<uint32_t>("keyval"), 0u);
        EXPECT_TRUE(sequenceNumbers.insert(sample.data.Get<uint32_t>("seq")).second);
        // The size given to ddsperf covers the whole sample: 4 bytes of keyval, 4 of seq and 4 for
        // the length of baggage make 12, which leaves 88 elements of the 100.
        EXPECT_EQ(sample.data.Loan("baggage").MemberCount(), 100u - 12u);
        EXPECT_TRUE(sample.info.publicationHandle.valid);
        EXPECT_EQ(sample.info.instanceState, ALIVE_INSTANCE_STATE);
        EXPECT_GT(sample.info.sourceTimestamp.sec, 0);
    }
    // The workers carry the bare prefix as their name, without a number, so the set has one entry
    // whether one or both of them ran.
    EXPECT_EQ(sink.ThreadNames(), std::set<std::string>{"TopicDissectorWorker"});
}

TEST_F(DomainParticipantLiveTest, DdsperfReceivesKeyedSeqThatOurWriterPublishes) {
    const auto participant = DomainParticipant::Create(KeyedSeqParticipant(12, DDSPERF_TOPIC));
    const auto writer = participant->LookupDataWriter("Publisher::Writer");
    ASSERT_NE(writer, nullptr);

    // The samples:10 criterion makes ddsperf itself judge the run: it reports through its exit
    // status whether at least ten samples arrived.
    PeerProcess ddsperf({"ddsperf", "-i", "12", "-D", "5", "-Qsamples:10", "-1", "sub"}, 12);
    DynamicData sample(recorded::KeyedSeq());
    sample.Set<uint32_t>("keyval", 0);
    // Writing starts before ddsperf is discovered, and samples sent until then may be missed. Ten
    // of the 60 are enough, so discovery may use up to 50 * 50 ms = 2.5 s.
    for (uint32_t seq = 1; seq <= 60; ++seq) { // 3 s of samples, within ddsperf's run
        sample.Set<uint32_t>("seq", seq);
        writer->Write(sample);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The output is read only after the process has ended, so that it includes the closing
    // statistics.
    const int status = ddsperf.Wait();
    const std::string output = ddsperf.Output();
    EXPECT_EQ(status, 0) << output;
    // baggage was never set and goes out empty: keyval, seq and the sequence length, 4 bytes each,
    // give the 12.
    EXPECT_NE(output.find("size 12 total"), std::string::npos) << output;
}

TEST_F(DomainParticipantLiveTest, DiscoversTheWriterOfDdsperf) {
    // The topic differs from ddsperf's, so a report of our own writer could be told apart from the
    // expected one.
    const auto participant = DomainParticipant::Create(KeyedSeqParticipant(13, "OwnTopic"));
    const auto publications = participant->PublicationReader();
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "BuiltinTopicsWorker", .level = 3});
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PublicationSample> discovered;
    std::string threadName;
    const StatusConditionPtr condition = publications->GetStatusCondition();
    condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
    // Runs on the wait set's only worker, so there is no second thread for which the condition
    // would have to be unlocked early. The lock is taken after Take, which keeps the test thread
    // from waiting on the reader.
    condition->SetHandler([&] {
        std::vector<PublicationSample> taken = publications->Take();
        std::lock_guard lock(mutex);
        threadName = AsyncWaitSet::CurrentThreadName();
        discovered.insert(discovered.end(), taken.begin(), taken.end());
        changed.notify_all();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();

    PeerProcess ddsperf({"ddsperf", "-i", "13", "-D", "4", "pub", "5Hz"}, 12);
    // Reads `discovered` without locking; the condition variable calls it with the mutex held.
    const auto hasDataKS = [&] {
        for (const PublicationSample& sample : discovered) {
            // Validity has to be checked as well as the name, because a sample that reports a
            // writer leaving can carry the topic name too.
            if (sample.info.validData && sample.data.topicName == DDSPERF_TOPIC) {
                return true;
            }
        }
        return false;
    };
    Guid writer;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, PATIENCE, hasDataKS)) << ddsperf.Output();
        // Still under the lock: the handler may go on appending, which could move the vector's
        // elements during the loop.
        for (const PublicationSample& sample : discovered) {
            EXPECT_NE(sample.data.topicName, "OwnTopic") << "our own writer is reported";
            if (sample.info.validData && sample.data.topicName == DDSPERF_TOPIC) {
                // Copied out, because the lookup after this block needs the key when the lock is
                // no longer held.
                writer = sample.data.key;
                EXPECT_EQ(sample.data.typeName, "KeyedSeq");
                EXPECT_EQ(sample.data.publicationName, "");
                // For a publication the instance handle holds the writer's GUID, so either one
                // identifies the writer.
                EXPECT_EQ(sample.info.instanceHandle.keyHash, sample.data.key.bytes);
                EXPECT_EQ(sample.info.instanceState, ALIVE_INSTANCE_STATE);
            }
        }
    }
    // Asked while ddsperf still runs, since a writer that has left is no longer found. Our only
    // reader is on OwnTopic, so the lookup covers discovered writers and does not require one of
    // our readers to match them.
    const auto matched = publications->MatchedPublicationData(writer);
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(matched->topicName, DDSPERF_TOPIC);

    ddsperf.Stop();
    waitSet.Stop();
    // Needs no lock, as the worker that wrote the name has stopped.
    EXPECT_EQ(threadName, "BuiltinTopicsWorker");
}

// Fast DDS drops Cyclone DDS's key-only announcement that its participant leaves (a key payload beyond 16 bytes), so
// that a ddsperf writer is only seen to leave at the end of its lease; a participant of our own leaves at once.
TEST_F(DomainParticipantLiveTest, WriterThatLeavesIsASampleWithoutDataAndNoLongerMatched) {
    // Observer and peer share the domain but not the topic: the reports depend on discovery alone,
    // and the topic name tells whose writer is meant.
    const auto observer = DomainParticipant::Create(KeyedSeqParticipant(17, "ObserverTopic"));
    auto peer = DomainParticipant::Create(KeyedSeqParticipant(17, "PeerTopic"));
    const auto publications = observer->PublicationReader();
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "BuiltinTopicsWorker", .level = 3});
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PublicationSample> discovered;
    const StatusConditionPtr condition = publications->GetStatusCondition();
    condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
    condition->SetHandler([&] {
        std::vector<PublicationSample> taken = publications->Take();
        std::lock_guard lock(mutex);
        discovered.insert(discovered.end(), taken.begin(), taken.end());
        changed.notify_all();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    const auto peerWriterSample = [&](bool valid) {
        // `valid` is captured by value because it is a parameter of the outer lambda and gone when
        // the returned predicate runs; `discovered` belongs to the test and can stay a reference.
        return [&, valid] {
            for (const PublicationSample& sample : discovered) {
                // The sample that reports the departure has no valid data but still names its
                // topic, which is how it is traced to the peer.
                if (sample.info.validData == valid && sample.data.topicName == "PeerTopic") {
                    return true;
                }
            }
            return false;
        };
    };
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, PATIENCE, peerWriterSample(true)))
            << publications->Publications().size() << " publications known, " << discovered.size() << " taken";
    }
    Guid writer;
    // The reader's own list still holds the writer although its sample was taken by the handler,
    // so no lock on `discovered` is needed here.
    for (const auto& data : publications->Publications()) {
        EXPECT_NE(data.topicName, "ObserverTopic") << "our own writer is reported";
        if (data.topicName == "PeerTopic") {
            writer = data.key;
        }
    }
    ASSERT_TRUE(publications->MatchedPublicationData(writer).has_value());

    // Closed only after the writer was seen and its key noted: the same key that was found above
    // must then come back empty.
    peer->Close();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, PATIENCE, peerWriterSample(false)));
    }
    waitSet.Stop();
    EXPECT_FALSE(publications->MatchedPublicationData(writer).has_value());
    // The handler refers to locals of this test, so it is dropped before they go out of scope.
    condition->SetHandler(nullptr);
}

TEST_F(DomainParticipantLiveTest, RoundTripBetweenTwoOfOurParticipantsWithDispose) {
    const auto publisherSide = DomainParticipant::Create(KeyedSeqParticipant(14, "RoundTrip"));
    const auto subscriberSide = DomainParticipant::Create(KeyedSeqParticipant(14, "RoundTrip"));
    const auto writer = publisherSide->LookupDataWriter("Publisher::Writer");
    const auto reader = subscriberSide->LookupDataReader("Subscriber::Reader");
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    ReaderSink sink;
    sink.Attach(waitSet, reader);
    waitSet.Start();

    DynamicData sample(recorded::KeyedSeq());
    // Four different bytes show a mistake in byte order: swapped, the key would read 0x04030201.
    sample.Set<uint32_t>("keyval", 0x01020304);
    sample.Set<uint32_t>("seq", 7);
    sample.LoanForWrite("baggage").ResizeSequence(3);
    // Discovery takes a moment: write until the reader has something, a bounded number of times.
    for (int attempt = 0; attempt < 100 && sink.Samples().empty(); ++attempt) {
        writer->Write(sample);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Disposed only after the loop has seen a sample arrive, so the reader is matched. It is also
    // the writer's last action, which is why the wait below can look at the last sample alone.
    writer->Dispose(sample);
    ASSERT_TRUE(sink.WaitFor([](const auto& samples) {
        return !samples.empty() && !samples.back().info.validData;
    }));
    waitSet.Stop();

    const std::vector<ReaderSample> samples = sink.Samples();
    // The loop may have written several equal samples before the first was seen, so the count is a
    // lower bound and only the first and last entries are compared.
    ASSERT_GE(samples.size(), 2u);
    EXPECT_TRUE(samples.front().info.validData);
    EXPECT_EQ(samples.front().data, sample);
    const ReaderSample& disposed = samples.back();
    EXPECT_EQ(disposed.info.instanceState, NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_EQ(disposed.info.instanceHandle, samples.front().info.instanceHandle);
    // The key is still found by its handle after the instance was disposed and its samples were
    // taken.
    const std::optional<DynamicData> key = reader->KeyValue(disposed.info.instanceHandle);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Get<uint32_t>("keyval"), 0x01020304u);
    // Only key members are filled in: the 7 written to seq and the three elements of baggage come
    // back as 0 and an empty sequence.
    EXPECT_EQ(key->Get<uint32_t>("seq"), 0u);
    EXPECT_EQ(key->Loan("baggage").MemberCount(), 0u);
}

TEST_F(DomainParticipantLiveTest, EveryOneOfABurstBeyondOneTakesWorthIsDelivered) {
    const auto publisherSide = DomainParticipant::Create(KeyedSeqParticipant(15, "Burst"));
    const auto subscriberSide = DomainParticipant::Create(KeyedSeqParticipant(15, "Burst"));
    const auto writer = publisherSide->LookupDataWriter("Publisher::Writer");
    const auto reader = subscriberSide->LookupDataReader("Subscriber::Reader");
    // One worker, because the order is checked below; two could store their batches in either
    // order.
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    ReaderSink sink;
    sink.Attach(waitSet, reader);
    waitSet.Start();

    DynamicData sample(recorded::KeyedSeq());
    // Zero marks the samples that only probe for a match; the burst counts from 1.
    sample.Set<uint32_t>("seq", 0);
    for (int attempt = 0; attempt < 100 && sink.Samples().empty(); ++attempt) {
        writer->Write(sample);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Index in the sink at which the burst begins.
    const size_t before = sink.Samples().size();
    constexpr uint32_t BURST = 100;
    for (uint32_t seq = 1; seq <= BURST; ++seq) {
        sample.Set<uint32_t>("seq", seq);
        writer->Write(sample);
    }
    ASSERT_TRUE(sink.WaitFor([&](const auto& samples) { return samples.size() >= before + BURST; }));
    waitSet.Stop();
    const std::vector<ReaderSample> samples = sink.Samples();
    // The wait above is content with more samples than expected; this rules out duplicates.
    ASSERT_EQ(samples.size(), before + BURST);
    for (uint32_t seq = 1; seq <= BURST; ++seq) {
        // With one probe sample `before` is 1, so seq 1 is at index 1 and seq 100 at index 100.
        EXPECT_EQ(samples[before + seq - 1].data.Get<uint32_t>("seq"), seq);
    }
}

// A worker slower than a reliable ddsperf stream takes, on each run, all that arrived meanwhile: the stream comes in
// few batches, in order and without gaps, and no sample is left behind when it ends.
TEST_F(DomainParticipantLiveTest, AWorkerSlowerThanAReliableStreamTakesItInWholeBatchesInOrder) {
    const auto participant = DomainParticipant::Create(KeyedSeqParticipant(48, DDSPERF_TOPIC));
    const auto reader = participant->LookupDataReader("Subscriber::Reader");
    ASSERT_NE(reader, nullptr);
    std::mutex mutex;
    std::vector<ReaderSample> samples;
    size_t batches = 0;
    const StatusConditionPtr condition = reader->GetStatusCondition();
    // Declared last, so that it stops before what its handler uses goes.
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
    // Takes the reader by reference and not as a shared pointer, which would form a cycle: the
    // reader owns the condition and the condition owns this handler.
    condition->SetHandler([&, &taker = *reader] {
        std::vector<ReaderSample> taken = taker.Take();
        // Unlocked before the pause, so samples arriving meanwhile trigger the condition again and
        // the next run takes them together. At 2000 Hz, 20 ms collect about 40.
        waitSet.UnlockCondition(condition);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a long dissection
        std::lock_guard lock(mutex);
        // A run that found nothing is not counted, as it would distort the average batch size
        // checked at the end.
        batches += taken.empty() ? 0 : 1;
        samples.insert(samples.end(), taken.begin(), taken.end());
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();

    // Reliable delivery without gaps needs the writer to hold samples until they are acknowledged,
    // hence the keep-all history on ddsperf's side as well.
    PeerProcess ddsperf({"ddsperf", "-i", "48", "-D", "6", "-k", "all", "pub", "2000Hz", "size", "100"}, 20);
    ASSERT_EQ(ddsperf.Wait(), 0) << ddsperf.Output();
    // The worker goes on until it has handed over the last samples; then nothing is left behind in the reader.
    size_t handed = 0;
    // Ends as soon as the count stays the same over half a second, and after 30 * 500 ms = 15 s at
    // the latest. The lock is taken after the sleep, so that the worker can store its batches in
    // between. If nothing ever arrived, the first pass ends the loop and the minimum of 100 below
    // fails.
    for (int attempt = 0; attempt < 30; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::lock_guard lock(mutex);
        if (samples.size() == handed) {
            break;
        }
        handed = samples.size();
    }
    waitSet.Stop();
    // With the worker stopped, the test thread may take for itself. A sample without data is
    // accepted, since ddsperf's writer leaving produces one.
    for (const ReaderSample& left : reader->Take()) {
        EXPECT_FALSE(left.info.validData) << "a sample with data was left behind";
    }

    std::vector<uint32_t> sequenceNumbers;
    for (const ReaderSample& sample : samples) {
        if (sample.info.validData) {
            sequenceNumbers.push_back(sample.data.Get<uint32_t>("seq"));
        }
    }
    // Keeps the loop below from passing on an empty or tiny list.
    ASSERT_GE(sequenceNumbers.size(), 100u);
    for (size_t i = 1; i < sequenceNumbers.size(); ++i) {
        // Compares neighbours and not absolute values, because samples written before the match
        // are missing: a run may start at 37, but then 38 and 39 have to follow.
        ASSERT_EQ(sequenceNumbers[i], sequenceNumbers[i - 1] + 1) << "at sample " << i;
    }
    // Asks for five samples per batch on average, far below the expected 40 or so, to leave room
    // for a slow machine.
    EXPECT_LE(batches * 5, sequenceNumbers.size());
}

// Samples that arrive while nobody takes (a busy worker) wait in the reader's own queue: a keep-last history of one
// sample loses none of a burst, and samples beyond the queue's bound wait in a keep-all history and come after the
// queued ones. Take is polled seldom, as a worker busy with long batches would.
TEST_F(DomainParticipantLiveTest, ABurstThatNobodyTakesAtOnceIsDeliveredWholeAndInOrder) {
    struct Case {
        const char* name;
        HistoryPolicy readerHistory;
        uint32_t burst;
    };
    const Case cases[] = {
        {"keep-last 1", {HistoryKind::KEEP_LAST, 1}, 200},
        {"keep-all, beyond the queue", {HistoryKind::KEEP_ALL, 1}, DataReader::MAX_QUEUED_SAMPLES + 300},
    };
    int32_t domainId = 46;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ParticipantConfig readerConfig = KeyedSeqParticipant(domainId, "Queued");
        readerConfig.subscribers.front().dataReaders.front().qos.history = test.readerHistory;
        const auto publisherSide = DomainParticipant::Create(KeyedSeqParticipant(domainId, "Queued"));
        const auto subscriberSide = DomainParticipant::Create(readerConfig);
        // The second case gets the next domain, so that it cannot meet participants of the first.
        ++domainId;
        const auto writer = publisherSide->LookupDataWriter("Publisher::Writer");
        const auto reader = subscriberSide->LookupDataReader("Subscriber::Reader");

        DynamicData sample(recorded::KeyedSeq());
        sample.Set<uint32_t>("seq", 0);
        bool matched = false;
        for (int attempt = 0; attempt < 100 && !matched; ++attempt) {
            writer->Write(sample);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Taking also removes the probe samples, so the queue is normally empty when the burst
            // starts.
            matched = !reader->Take().empty();
        }
        ASSERT_TRUE(matched);
        // Nothing is taken until the whole burst is written, and there is no wait set: the samples
        // have to wait on the reader's side.
        for (uint32_t seq = 1; seq <= test.burst; ++seq) {
            sample.Set<uint32_t>("seq", seq);
            writer->Write(sample);
        }
        std::vector<uint32_t> received;
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        // The deadline turns a lost sample into a failed size check below where the loop would
        // otherwise never end.
        while (received.size() < test.burst && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (const ReaderSample& taken : reader->Take()) {
                // Skips probe samples that arrive late; they carry seq 0 and would upset both
                // count and order.
                if (taken.info.validData && taken.data.Get<uint32_t>("seq") != 0) {
                    received.push_back(taken.data.Get<uint32_t>("seq"));
                }
            }
        }
        ASSERT_EQ(received.size(), test.burst);
        for (uint32_t seq = 1; seq <= test.burst; ++seq) {
            ASSERT_EQ(received[seq - 1], seq);
        }
        subscriberSide->Close();
        publisherSide->Close();
    }
}

// The Cyclone DDS C peer of tests/data/cdr/peer writes two XCDR1 samples of PlainSample and disposes the second
// instance, whose key (an int and a string) is hashed with MD5: the dispose arrives as the key members alone, without
// a key hash. (Its XCDR2 writers cannot be read through Fast DDS 2.9, which does not announce that its readers accept
// XCDR2.) With multicast off on lo, Cyclone DDS finds peers by probing the ports of the first few participant
// indexes; ctest runs each test in a process of its own, whose participants are the first ones.
TEST_F(DomainParticipantLiveTest, ReadsSamplesAndAKeyOnlyDisposeOfACycloneWriter) {
    // Declared before the peer process and thus destroyed after it, as the peer's executable lies
    // in this directory.
    ScratchDirectory work;
    const std::string peerSource = std::string(ZENDRIX_TEST_DATA_DIR) + "/cdr/peer";
    // idlc writes PeerTypes.c and its header into the current directory, hence the cd and the -I.
    // option. The steps are joined by &&, so the exit status is zero only if all of them succeed.
    PeerProcess build({"sh", "-c",
                       "cd '" + work.Path().string() + "' && idlc -l c '" + peerSource +
                           "/PeerTypes.idl' && gcc -O1 -o peer '" + peerSource + "/peer.c' PeerTypes.c -I. -lddsc"},
                      120);
    ASSERT_EQ(build.Wait(), 0) << build.Output();

    ParticipantConfig config;
    config.name = "Lib::Participant";
    config.domainId = 16;
    const TypePtr type = recorded::PlainSample();
    config.topics.push_back({"PlainTopic", type->Name(), type->Name(), type, QosPolicies::Defaults(QosEntityKind::TOPIC)});
    config.subscribers.push_back({"Subscriber",
                                  QosPolicies::Defaults(QosEntityKind::SUBSCRIBER),
                                  {{"PlainReader", "PlainTopic", Reliable(QosEntityKind::DATAREADER)}}});
    const auto participant = DomainParticipant::Create(config);
    const auto reader = participant->LookupDataReader("Subscriber::PlainReader");
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    ReaderSink sink;
    sink.Attach(waitSet, reader);
    waitSet.Start();

    PeerProcess peer({(work.Path() / "peer").string(), "pub", "16", "xcdr1"}, 40);
    ASSERT_TRUE(sink.WaitFor([](const auto& samples) { return samples.size() >= 3; })) << peer.Output();
    EXPECT_EQ(peer.Wait(), 0) << peer.Output();
    waitSet.Stop();

    // One take returns the samples instance by instance, so the order across instances is Fast DDS's.
    const std::vector<ReaderSample> samples = sink.Samples();
    ASSERT_EQ(samples.size(), 3u);
    // Sorted by id, so the checks do not depend on the order of arrival. The pointers refer into
    // `samples`, which is const and stays as it is.
    std::map<int32_t, const ReaderSample*> valid;
    const ReaderSample* disposed = nullptr;
    for (const ReaderSample& sample : samples) {
        if (sample.info.validData) {
            valid[sample.data.Get<int32_t>("id")] = &sample;
        } else {
            disposed = &sample;
        }
    }
    // These two checks stop the test before at() could throw or a null pointer be followed.
    ASSERT_EQ(valid.size(), 2u);
    ASSERT_NE(disposed, nullptr);
    EXPECT_EQ(valid.at(30)->data.Get<int64_t>("big"), 1234567890123);
    EXPECT_EQ(valid.at(31)->data.Get<std::string>("name"), "a key name longer than sixteen bytes");
    EXPECT_EQ(disposed->info.instanceState, NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    // The dispose brings no key hash, so its handle has to be worked out from the key members. It
    // equals that of sample 31 only if this yields the same hash as for the sample with data.
    EXPECT_EQ(disposed->info.instanceHandle, valid.at(31)->info.instanceHandle);
    const std::optional<DynamicData> key = reader->KeyValue(disposed->info.instanceHandle);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Get<int32_t>("id"), 31);
    EXPECT_EQ(key->Get<std::string>("name"), "a key name longer than sixteen bytes");
    // big is not part of the key and therefore has its default value.
    EXPECT_EQ(key->Get<int64_t>("big"), 0);
}

class DisabledParticipantLiveTest : public DomainParticipantLiveTest {
protected:
    void SetUp() override {
        DomainParticipantLiveTest::SetUp();
        // After a skip in the base class, the factory setting stays untouched and the definition
        // is not loaded.
        if (IsSkipped()) {
            return;
        }
        provider.SetProviderParams({{}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/app/participant.xml"}});
        ParticipantFactory::SetAutoenableCreatedEntities(false);
    }
    // The setting outlasts the test, so it is put back for others in the same process.
    void TearDown() override { ParticipantFactory::SetAutoenableCreatedEntities(true); }

    QosProvider provider;
};

TEST_F(DisabledParticipantLiveTest, BuildsTheDefinitionDisabledAndEnablesAlongItsFactorySettings) {
    const auto participant =
        DomainParticipant::Create(provider.CreateParticipantConfig("AppParticipants::Monitor"), 21);
    EXPECT_EQ(participant->DomainId(), 21);
    EXPECT_EQ(participant->Name(), "AppParticipants::Monitor");
    EXPECT_FALSE(participant->IsEnabled());

    const auto writer = participant->LookupDataWriter("CommandPublisher::AllTypesWriter");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->TopicName(), "AllTypesTopic");
    EXPECT_EQ(writer->RegisteredTypeName(), "rich::AllTypes");
    const auto reader = participant->LookupDataReader("Subscriber::StatusReader");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->EntityName(), "StatusReader");
    EXPECT_EQ(reader->RegisteredTypeName(), "Heartbeat");
    // A lookup that fails gives null and does not throw. The name has to include the subscriber:
    // StatusReader alone is not found although the reader exists.
    EXPECT_EQ(participant->LookupDataReader("Subscriber::Missing"), nullptr);
    EXPECT_EQ(participant->LookupDataReader("StatusReader"), nullptr);
    EXPECT_EQ(participant->FindSubscriber("Other"), nullptr);

    const auto subscriber = participant->FindSubscriber("Subscriber");
    ASSERT_NE(subscriber, nullptr);
    // Has to come before Enable: enabling the participant passes down to what it contains, and
    // this setting stops it at the subscriber's readers. So the writer is enabled below, while the
    // reader waits for its own call.
    subscriber->SetAutoenableCreatedEntities(false);
    participant->Enable();
    EXPECT_TRUE(participant->IsEnabled());
    EXPECT_TRUE(writer->IsEnabled());
    EXPECT_FALSE(reader->IsEnabled());
    reader->Enable();
    EXPECT_TRUE(reader->IsEnabled());

    // A reader added while running starts disabled too.
    const auto topic = participant->CreateTopic("Discovered", recorded::KeyedSeq(), "KeyedSeq",
                                                QosPolicies::Defaults(QosEntityKind::TOPIC));
    QosPolicies readerQos = QosPolicies::Defaults(QosEntityKind::DATAREADER);
    // The entity name in the QoS is what the reader is later looked up by, after the subscriber's
    // name.
    readerQos.entityName = "Discovered_DR";
    const auto added = subscriber->CreateDataReader(topic, readerQos);
    EXPECT_FALSE(added->IsEnabled());
    EXPECT_EQ(participant->LookupDataReader("Subscriber::Discovered_DR"), added);
    // A topic name can be used once per participant; a second creation throws even with the same
    // type and QoS.
    EXPECT_THROW(participant->CreateTopic("Discovered", recorded::KeyedSeq(), "KeyedSeq",
                                          QosPolicies::Defaults(QosEntityKind::TOPIC)),
                 std::runtime_error);

    participant->Close();
    // Our shared pointers keep the objects alive past Close, but their operations then throw.
    EXPECT_THROW(reader->Take(), std::runtime_error);
    EXPECT_THROW(writer->Write(DynamicData(writer->Type())), std::runtime_error);
}

TEST_F(DisabledParticipantLiveTest, DomainBeyondTheUdpPortsIsRefusedBeforeFastDdsEndsTheProcess) {
    // Fast DDS calls exit() when it maps a domain above 232 to ports, at enable time.
    const ParticipantConfig config = provider.CreateParticipantConfig("AppParticipants::Monitor");
    try {
        // The refusal has to come from Create, because nothing is enabled yet. By the RTPS port
        // mapping a domain starts at 7400 + 250 * domain: 233 gives 65650, beyond 65535, while 232
        // gives 65400.
        DomainParticipant::Create(config, 233);
        FAIL() << "a participant in domain 233 was created";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot create the participant AppParticipants::Monitor in domain 233: domain ids "
                                   "range from 0 to 232 (the UDP ports of higher ones would exceed 65535)");
    }
    const auto highest = DomainParticipant::Create(config, 232);
    // Creation alone would prove little for the highest domain, as the ports are mapped only when
    // the participant is enabled.
    highest->Enable();
    EXPECT_TRUE(highest->IsEnabled());
}

} // namespace
} // namespace platform
