#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Runs the event loop until `condition` holds, for at most five seconds, and fails the test
// when it never does. (Qt's QTRY_VERIFY and QTRY_COMPARE report to Qt's own test log: in a
// GoogleTest test a failing one only returns from the test, which then passes.)
#define EXPECT_EVENTUALLY(condition)                                                                         \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << "never became true: " #condition
#define ASSERT_EVENTUALLY(condition)                                                                         \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << "never became true: " #condition
