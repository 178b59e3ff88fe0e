#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "active/SampleRefusalReports.h"

namespace {

using Verdict = SampleRefusalReports::Verdict;

std::string Bound(int length) {
    return "member 'values': sequence length " + std::to_string(length) + " exceeds the bound 3 at byte offset 12";
}

TEST(SampleRefusalReportsTest, LogsTheFirstFewOfEachReasonWhateverItsNumbers) {
    SampleRefusalReports reports;
    std::vector<Verdict> bound;
    for (int sample = 0; sample < 7; ++sample) {
        bound.push_back(reports.Record(Bound(4 + sample)));
    }
    EXPECT_EQ(bound, (std::vector<Verdict>{Verdict::LOG, Verdict::LOG, Verdict::LOG, Verdict::LOG, Verdict::LOG_LAST,
                                           Verdict::COUNT, Verdict::COUNT}));
    EXPECT_EQ(reports.Record("member 'colour': value 2 is not an enumerator of 'Colour'"), Verdict::LOG)
        << "another reason has a count of its own";
}

TEST(SampleRefusalReportsTest, ReasonsBeyondTheBoundShareOneCount) {
    SampleRefusalReports reports;
    for (size_t reason = 0; reason < SampleRefusalReports::MAX_REASONS; ++reason) {
        reports.Record("reason " + std::string(reason + 1, 'x'));
    }
    std::vector<Verdict> later;
    for (size_t reason = 0; reason < SampleRefusalReports::MAX_LOGGED_PER_REASON + 1; ++reason) {
        later.push_back(reports.Record("later reason " + std::string(reason + 1, 'y')));
    }
    EXPECT_EQ(later.back(), Verdict::COUNT);
    EXPECT_EQ(later[SampleRefusalReports::MAX_LOGGED_PER_REASON - 1], Verdict::LOG_LAST);
}

} // namespace
