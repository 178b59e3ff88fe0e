// An engine whose worker threads the system refuses: Init fails with the reason instead of waiting for ever, and the
// same object initialises afterwards with a pool the system grants. Thread creation fails for real, in a death-test
// child whose address space is too small for the stacks of the requested pool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Orvanta.h"
#include "config/EngineConfig.h"
#include "support/AddressSpaceLimit.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;

namespace {

TEST(ThreadCreationFailureTest, InitFailsWithTheReasonAndTheObjectInitialisesAfterwards) {
    if (UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory needs an unlimited address space; run the plain build";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(120); // a hang ends the child with SIGALRM
            EngineTestEnvironment environment;
            const std::string refused = LimitAddressSpace(size_t{512} << 20);
            if (!refused.empty()) {
                std::fprintf(stderr, "%s\n", refused.c_str());
                std::_Exit(2);
            }
            Orvanta engine;
            EngineConfiguration configuration = IntrospectionConfiguration();
            configuration.threadPoolSize = EngineConfig::MAX_THREAD_POOL_SIZE;
            const std::string failure = ErrorOf([&] { engine.Init(configuration); });
            configuration.threadPoolSize = 2;
            const std::string retry = ErrorOf([&] {
                engine.Init(configuration);
                engine.Run();
                engine.Shutdown();
            });
            std::fprintf(stderr, "first: %s\nretry: %s\n", failure.c_str(), retry.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "first: [^\n]*Cannot start the engine's thread pool: the system refused thread [0-9]+ of 1024[^\n]*\n"
        "retry: no error");
}

} // namespace
