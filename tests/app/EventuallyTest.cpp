// The waits every asynchronous test relies on: they pass once the condition holds, and fail
// the test, fatally and saying what did not hold, when it never does.
#include "Eventually.h"

#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

bool reachedAfterTheWait = false;

void waitForWhatNeverHolds() {
    reachedAfterTheWait = false;
    ASSERT_EVENTUALLY_WITHIN(20, 1 + 1 == 3);
    reachedAfterTheWait = true;
}

void waitForAValueThatNeverComes() {
    reachedAfterTheWait = false;
    const int value = 2;
    ASSERT_EVENTUALLY_EQ_WITHIN(20, value, 3);
    reachedAfterTheWait = true;
}

TEST(Eventually, failsTheTestFatallyWhenTheConditionNeverHolds) {
    EXPECT_FATAL_FAILURE(waitForWhatNeverHolds(), "did not hold within 20 ms: 1 + 1 == 3");
    EXPECT_FALSE(reachedAfterTheWait);
    EXPECT_FATAL_FAILURE(waitForAValueThatNeverComes(), "value did not become 3 within 20 ms");
    EXPECT_FALSE(reachedAfterTheWait);
}

TEST(Eventually, passesOnceTheConditionHoldsWhileItWaits) {
    bool set = false;
    int value = 0;
    QTimer::singleShot(10, [&] {
        set = true;
        value = 3;
    });
    ASSERT_EVENTUALLY(set);
    ASSERT_EVENTUALLY_EQ(value, 3);
}

} // namespace
