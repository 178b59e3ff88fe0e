/*
 * Checks the process-wide factory through its public calls: one configuration is accepted, a
 * second throws, and finalizing makes room for the next. Because the factory and the logger
 * outlive a single test, the fixture finalizes before and after each one and works in scratch
 * directories. Log content is checked by shutting the logger down and reading the records back, so
 * tests that need it do so after their last factory call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Orvanta.h"
#include "core/EngineFactory.h"
#include "core/Logger.h"
#include "support/LogRecords.h"
#include "support/ParkProcessLog.h"
#include "support/ScratchDirectory.h"

using namespace Zendrix;

namespace {

class EngineFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is read back from the working directory, so that must be the scratch one before
        // anything is configured.
        work.EnterAsWorkingDirectory();
        Orvanta::FinalizeFactory();
    }
    void TearDown() override {
        Orvanta::FinalizeFactory();
        // Runs before the fixture's members are destroyed, so the process log is parked while both
        // scratch directories still exist.
        ParkProcessLog();
    }

    FactoryConfiguration Config(LogSeverityLevel verbosity) const {
        FactoryConfiguration config;
        config.loggerConfiguration.verbosity = verbosity;
        // The configured path is a second directory, apart from the working directory that
        // Messages reads.
        config.loggerConfiguration.path = logs.Path().string();
        return config;
    }

    // Messages of the file being written.
    std::vector<std::string> Messages() {
        // The logger is shut down before its file is read, so call this only after the actions
        // under test.
        Logger::Shutdown();
        std::vector<std::string> messages;
        for (const LogRecord& record : ReadLogRecords(work.Path())) {
            messages.push_back(record.message);
        }
        return messages;
    }

    static long Count(const std::vector<std::string>& messages, const std::string& prefix) {
        // rfind with position 0 can match only at the start, which makes this a starts-with test
        // that does not scan the rest.
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    }

    ScratchDirectory work;
    ScratchDirectory logs;
};

TEST_F(EngineFactoryTest, VersionIsFixedWhateverTheState) {
    EXPECT_EQ(Orvanta::Version(), "4.6.1.5");
    Orvanta::SetFactoryConfiguration(Config(info));
    EXPECT_EQ(Orvanta::Version(), "4.6.1.5");
    Orvanta::FinalizeFactory();
    EXPECT_EQ(Orvanta::Version(), "4.6.1.5");
    EXPECT_EQ(EngineFactory::VersionString(), "4.6.1.5");
}

TEST_F(EngineFactoryTest, SecondConfigurationIsRefusedAndLogged) {
    Orvanta::SetFactoryConfiguration(Config(info));
    try {
        Orvanta::SetFactoryConfiguration(Config(info));
        FAIL() << "second configuration accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "EngineFactory is already configured");
    }
    EXPECT_TRUE(EngineFactory::Instance()->IsConfigured());
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(Count(messages, "error in SetFactoryConfiguration : EngineFactory is already configured"), 1);
    // The refused call must not write the banner again, so the only one comes from the first
    // configuration.
    EXPECT_EQ(Count(messages, "Zendrix Orvanta Version "), 1);
}

TEST_F(EngineFactoryTest, ConfiguredStateFollowsSetFinalizeSet) {
    EngineFactory* factory = EngineFactory::Instance();
    Orvanta::SetFactoryConfiguration(Config(info));
    EXPECT_TRUE(factory->IsConfigured());
    Orvanta::FinalizeFactory();
    EXPECT_FALSE(factory->IsConfigured());
    Orvanta::FinalizeFactory(); // unconfigured: no effect, no error
    EXPECT_FALSE(factory->IsConfigured());
    Orvanta::SetFactoryConfiguration(Config(info));
    EXPECT_TRUE(factory->IsConfigured());
}

TEST_F(EngineFactoryTest, ConfigurationWritesTheBannerAtInfo) {
    Orvanta::SetFactoryConfiguration(Config(info));
    const std::vector<std::string> messages = Messages();
    const auto success = std::find(messages.begin(), messages.end(), "Successfully configured Zendrix-Orvanta factory");
    ASSERT_NE(success, messages.end());
    // The banner is expected right after the success line; this guards the dereference of success
    // + 1.
    ASSERT_NE(success + 1, messages.end());
    // The day may be a space and a digit, as the __DATE__ macro writes the days 1 to 9. Dots,
    // brackets and the plus sign are escaped so that they match literally.
    EXPECT_TRUE(std::regex_match(*(success + 1),
                                 std::regex(R"(Zendrix Orvanta Version 4\.6\.1\.5 ; Built on [A-Z][a-z]{2} [ \d]\d \d{4} )"
                                            R"(; Supporting until RTPS Protocol 2\.1 \(\+ extensions\))")))
        << *(success + 1);
}

TEST_F(EngineFactoryTest, ConfigurationAtWarningWritesNoInfoLines) {
    Orvanta::SetFactoryConfiguration(Config(warning));
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(Count(messages, "Successfully configured"), 0);
    EXPECT_EQ(Count(messages, "Zendrix Orvanta Version"), 0);
}

TEST_F(EngineFactoryTest, MissingLogDirectoryLeavesTheFactoryUnconfigured) {
    FactoryConfiguration config = Config(info);
    config.loggerConfiguration.path = (logs.Path() / "absent").string();
    EXPECT_THROW(Orvanta::SetFactoryConfiguration(config), std::runtime_error);
    EXPECT_FALSE(EngineFactory::Instance()->IsConfigured());
    // The failed attempt must leave no half-configured state behind, so the same factory accepts a
    // good configuration.
    Orvanta::SetFactoryConfiguration(Config(info));
    EXPECT_TRUE(EngineFactory::Instance()->IsConfigured());
}

TEST_F(EngineFactoryTest, ConcurrentConfigureIfUnconfiguredConfiguresOnce) {
    std::atomic<int> configured{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            try {
                // True goes to the one thread that configured; the others get false and no
                // exception. Exceptions are caught inside the thread because one that left it
                // would end the process.
                if (EngineFactory::Instance()->ConfigureIfUnconfigured(Config(info))) {
                    ++configured;
                }
            } catch (const std::exception&) {
                ++failed;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(configured.load(), 1);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(Count(Messages(), "Successfully configured Zendrix-Orvanta factory"), 1);
}

} // namespace
