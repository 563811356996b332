#include "base/near_sort_value.h"

#include <gtest/gtest.h>

namespace {

TEST(NearSortValueTest, ExactMatchWins) {
    NearSortValue search(u"Meier");
    EXPECT_EQ(-1, search.Offer("Maier", 0));
    EXPECT_EQ(0, search.Offer("Meier", 1));
    EXPECT_EQ(0, search.Offer("Mueller", 2));
    EXPECT_EQ(1, search.BestPosition());
}

TEST(NearSortValueTest, MatchIgnoringCaseUntilAnExactOneComes) {
    NearSortValue search(u"\u00C4rger"); // Ä in code page 1252 is 0xC4
    EXPECT_EQ(1, search.Offer("\xE4RGER", 3));
    EXPECT_EQ(3, search.BestPosition());
    EXPECT_EQ(1, search.Offer("ARGER", 4));
    EXPECT_EQ(3, search.BestPosition());
    EXPECT_EQ(0, search.Offer("\xC4rger", 5));
    EXPECT_EQ(5, search.BestPosition());
}

TEST(NearSortValueTest, ClosestCandidateBelowTheValue) {
    NearSortValue search(u"Mx");
    EXPECT_EQ(-1, search.Offer("Z", 0)); // sorts after the value: never taken
    EXPECT_EQ(-1, search.BestPosition());
    EXPECT_EQ(-1, search.Offer("A", 1));
    EXPECT_EQ(-1, search.Offer("Ka", 2));
    EXPECT_EQ(2, search.BestPosition());
    EXPECT_EQ(-1, search.Offer("Ka", 3)); // an equal distance: the later candidate
    EXPECT_EQ(3, search.BestPosition());
    EXPECT_EQ(-1, search.Offer("Ma", 4));
    EXPECT_EQ(4, search.BestPosition());
}

TEST(NearSortValueTest, CaseInsensitiveDistanceWhenCloser) {
    NearSortValue search(u"mb");
    search.Offer("ma", 0); // closest in both modes
    search.Offer("MB", 1); // only ignoring case, and exact there
    EXPECT_EQ(1, search.BestPosition());
}

TEST(NearSortValueTest, QuestionMarkMatchesAnyCharacter) {
    NearSortValue search(u"M?ier");
    EXPECT_EQ(0, search.Offer("Maier", 7));
    EXPECT_EQ(7, search.BestPosition());
}

TEST(NearSortValueTest, EmptyValueAndNullCandidate) {
    NearSortValue empty_value(u"");
    EXPECT_EQ(-1, empty_value.Offer("a", 0));
    EXPECT_EQ(-1, empty_value.BestPosition());
    NearSortValue null_value(nullptr);
    EXPECT_EQ(-1, null_value.BestPosition());

    NearSortValue search(u"a");
    EXPECT_EQ(-1, search.Offer(nullptr, 0));
    EXPECT_EQ(0, search.Offer("a", 1));
    search.Reset();
    EXPECT_EQ(-1, search.BestPosition());
    EXPECT_EQ(-1, search.Offer("a", 2));
}

} // namespace
