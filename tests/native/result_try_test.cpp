/*
 * Checks that MIREL_TRY yields the value of a successful call and otherwise makes the enclosing
 * function return the callee's error at once. Two small helpers supply values or failures to a
 * pair of two-step functions, one returning Result and one Status. Those record their progress in
 * a caller-owned counter, which the table-driven test compares along with the value or the error
 * kind.
 */
#include "sys/result.h"

#include <gtest/gtest.h>

namespace mirel {
namespace {

Result<int> number(bool ok, int value) {
    if (!ok) return Error::not_found();
    return value;
}

Status check(bool ok) {
    if (!ok) return Error::refused("the check");
    return {};
}

// Two steps, each of which may fail; `reached` says how far the function got.
Result<int> sum_of_two(bool first_ok, bool second_ok, int& reached) {
    int a = MIREL_TRY(number(first_ok, 2));
    reached = 1;
    int b = MIREL_TRY(number(second_ok, 3));
    reached = 2;
    return a + b;
}

Status both_checks(bool first_ok, bool second_ok, int& reached) {
    MIREL_TRY(check(first_ok));
    reached = 1;
    MIREL_TRY(check(second_ok));
    reached = 2;
    return {};
}

TEST(ResultTry, GivesTheValueOrReturnsTheFirstError) {
    struct Case {
        bool first_ok, second_ok;
        int reached;
        bool ok;
    };
    // In the second row the first step fails before reached is written, so the caller's 0 stays;
    // in the third it stops at 1.
    const Case cases[] = {{true, true, 2, true}, {false, true, 0, false}, {true, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first_ok << c.second_ok);
        int reached = 0;
        Result<int> sum = sum_of_two(c.first_ok, c.second_ok, reached);
        EXPECT_EQ(reached, c.reached);
        // Fatal, because the branch below reads value() or error() by what the row expects.
        ASSERT_EQ(sum.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(sum.value(), 5);
        } else {
            EXPECT_EQ(sum.error().kind(), ErrorKind::NotFound);
        }

        // Reset because both_checks leaves it untouched when its first check fails.
        reached = 0;
        Status status = both_checks(c.first_ok, c.second_ok, reached);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(status.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(status.error().kind(), ErrorKind::Refused);
        }
    }
}

} // namespace
} // namespace mirel
