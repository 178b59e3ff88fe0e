#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Orvanta.h"
#include "core/EngineFactory.h"
#include "support/CapturedLog.h"
#include "support/ParkProcessLog.h"
#include "support/ScratchDirectory.h"

using namespace Zendrix;

namespace {

// Configures the process factory from files; the log files go to scratch folders.
class FactoryConfigurationFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_work.EnterAsWorkingDirectory();
        Orvanta::FinalizeFactory();
    }
    void TearDown() override {
        Orvanta::FinalizeFactory();
        ParkProcessLog(); // before the scratch folders go
    }

    std::string WriteFile(const std::string& verbosity) {
        const std::filesystem::path file = m_work.Path() / "Zendrix_Orvanta_Config.xml";
        std::ofstream(file) << "<Zendrix><factory><logging><verbosity>" << verbosity
                            << "</verbosity><path>" << m_logs.Path().string()
                            << "</path></logging></factory></Zendrix>";
        return file.string();
    }

    ScratchDirectory m_work;
    ScratchDirectory m_logs;
};

} // namespace

TEST_F(FactoryConfigurationFile, ValidFileConfiguresTheFactoryOnce) {
    Orvanta::SetFactoryConfiguration(WriteFile("WARNING"));
    EXPECT_TRUE(EngineFactory::Instance()->IsConfigured());

    // A directory stands for the default file in it; the file is read, then the factory refuses.
    try {
        Orvanta::SetFactoryConfiguration(m_work.Path().string());
        ADD_FAILURE() << "configured twice";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "EngineFactory is already configured");
    }
}

TEST_F(FactoryConfigurationFile, FileErrorsComeFirstAndPassUnchanged) {
    const std::string file = WriteFile("info");
    const std::string expected = " Logger verbosity provided value is not valid info. Valid values are = [FATAL, "
                                 "ERROR, WARNING, INFO, DEBUG, TRACE]";
    {
        SKIP_UNLESS_LOGGED(error);
        CapturedLog log;
        try {
            Orvanta::SetFactoryConfiguration(file);
            ADD_FAILURE() << "lower-case verbosity accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_FALSE(EngineFactory::Instance()->IsConfigured());
        EXPECT_EQ(log.Count("error", "error in SetFactoryConfiguration : " + expected), 1u);
    }

    // On a configured factory the file is still read first, so its error is the one reported.
    FactoryConfiguration record;
    record.loggerConfiguration.path = m_logs.Path().string();
    Orvanta::SetFactoryConfiguration(record);
    EXPECT_THROW(Orvanta::SetFactoryConfiguration(file), std::out_of_range);
    EXPECT_THROW(Orvanta::SetFactoryConfiguration((m_work.Path() / "absent.xml").string()), std::runtime_error);
}
