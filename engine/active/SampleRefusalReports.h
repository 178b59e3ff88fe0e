#pragma once
// Decides which of a reader's refused samples are logged: the first MAX_LOGGED_PER_REASON of each reason, so that a
// writer whose type differs from the reader's cannot flood the log; the rest are only counted, in the reader's loss
// lines. Reasons are told apart by their text with its numbers left out (a length or an offset varies from sample to
// sample, the fault does not); at most MAX_REASONS are told apart, the later ones share one count. Thread-safe.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class SampleRefusalReports {
public:
    static constexpr size_t MAX_LOGGED_PER_REASON = 5;
    static constexpr size_t MAX_REASONS = 64;

    enum class Verdict {
        LOG,      // log it
        LOG_LAST, // log it, and say that further ones of its reason are only counted
        COUNT     // count it only
    };

    Verdict Record(const std::string& reason);

private:
    std::mutex m_mutex;
    std::map<std::string, size_t> m_seen; // by reason without its numbers
    size_t m_others = 0;                  // refusals of reasons beyond MAX_REASONS
};
