#pragma once

#include "QtPrinters.h"

#include <QTest>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <type_traits>

// Waits that report to GoogleTest. They process events until the condition holds or the
// timeout passes, then fail the running test (fatally, like ASSERT_*) with the expression and,
// for the comparison, both values. QTest's own wait-and-check macros report to QTest, which
// GoogleTest does not hear: they return quietly on a timeout and the test passes.
//
//   ASSERT_EVENTUALLY(condition);
//   ASSERT_EVENTUALLY_WITHIN(timeoutMs, condition);
//   ASSERT_EVENTUALLY_EQ(actual, expected);
//   ASSERT_EVENTUALLY_EQ_WITHIN(timeoutMs, actual, expected);
//
// Arguments that hold a comma outside parentheses need parentheses of their own.

namespace kelvotest {

// Long enough for a loaded machine with two cores.
inline constexpr int kEventuallyTimeoutMs = 5000;

namespace detail {

template <typename A, typename B> bool eventuallyEqual(const A& actual, const B& expected) {
    if constexpr (std::is_floating_point_v<A> && std::is_floating_point_v<B>) {
        // As QTest compares: relative closeness, and zero only when both are (almost) zero.
        if (qFuzzyIsNull(actual) || qFuzzyIsNull(expected))
            return qFuzzyIsNull(actual) && qFuzzyIsNull(expected);
        return qFuzzyCompare(actual, expected);
    } else {
        return bool(actual == expected);
    }
}

template <typename A, typename B>
::testing::AssertionResult eventuallyEqualResult(const char* actualText, const char* expectedText,
                                                 int timeoutMs, const A& actual, const B& expected) {
    if (eventuallyEqual(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actualText << " did not become " << expectedText << " within " << timeoutMs << " ms\n"
           << "    actual: " << ::testing::PrintToString(actual) << "\n"
           << "  expected: " << ::testing::PrintToString(expected);
}

} // namespace detail
} // namespace kelvotest

// The public forms stringify their own arguments, before any macro inside them expands.
#define KELVO_EVENTUALLY_(timeoutMs, condition, text)                                                        \
    do {                                                                                                     \
        const int kelvoEventuallyMs_ = (timeoutMs);                                                          \
        if (!QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition); }, kelvoEventuallyMs_))    \
            GTEST_FAIL() << "did not hold within " << kelvoEventuallyMs_ << " ms: " << text;                 \
    } while (false)

#define KELVO_EVENTUALLY_EQ_(timeoutMs, actual, expected, actualText, expectedText)                          \
    do {                                                                                                     \
        const int kelvoEventuallyMs_ = (timeoutMs);                                                          \
        (void)QTest::qWaitFor(                                                                               \
            [&]() -> bool { return ::kelvotest::detail::eventuallyEqual((actual), (expected)); },            \
            kelvoEventuallyMs_);                                                                             \
        const ::testing::AssertionResult kelvoEventuallyResult_ =                                            \
            ::kelvotest::detail::eventuallyEqualResult(actualText, expectedText, kelvoEventuallyMs_,         \
                                                       (actual), (expected));                                \
        if (!kelvoEventuallyResult_)                                                                         \
            GTEST_FAIL() << kelvoEventuallyResult_.message();                                                \
    } while (false)

#define ASSERT_EVENTUALLY_WITHIN(timeoutMs, condition) KELVO_EVENTUALLY_(timeoutMs, condition, #condition)
#define ASSERT_EVENTUALLY(condition)                                                                         \
    KELVO_EVENTUALLY_(::kelvotest::kEventuallyTimeoutMs, condition, #condition)
#define ASSERT_EVENTUALLY_EQ_WITHIN(timeoutMs, actual, expected)                                             \
    KELVO_EVENTUALLY_EQ_(timeoutMs, actual, expected, #actual, #expected)
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                               \
    KELVO_EVENTUALLY_EQ_(::kelvotest::kEventuallyTimeoutMs, actual, expected, #actual, #expected)
