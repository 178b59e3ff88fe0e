#pragma once
#include <cstdint>
#include <utility>

// The special DDS-RTPS Time_t values that an INFO_TS submessage may carry instead of a time: seconds and the
// fraction in units of 2^-32 seconds.
class RTPSInfoTimestampDissector {
public:
    using Time = std::pair<int64_t, uint64_t>;

    RTPSInfoTimestampDissector() = delete;

    static constexpr Time TIME_ZERO{0, 0};
    static constexpr Time TIME_INVALID{-1, 0xffffffff};
    static constexpr Time TIME_INFINITE{0x7fffffff, 0xffffffff};
};
