#pragma once
#include <string>

// True when the only network interface that is up is the loopback interface, as in a private network namespace
// made by `unshare -n sh -c 'ip link set lo up && ...'`; `why` names the interfaces otherwise.
bool OnlyLoopbackIsUp(std::string& why);

// Skips the running test unless only the loopback interface is up: tests that capture traffic or start DDS
// participants never run where they could reach a real network.
#define SKIP_UNLESS_ONLY_LOOPBACK()                                                                          \
    if (std::string why; !OnlyLoopbackIsUp(why))                                                              \
    GTEST_SKIP() << why << "; run it inside a private network namespace: "                                   \
                           "unshare -n sh -c 'ip link set lo up && ctest -L live'"
