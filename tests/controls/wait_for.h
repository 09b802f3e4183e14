// Waiting on a condition inside GoogleTest: the QTRY_ macros report to
// QTestLib and return silently, which GoogleTest would count as a pass.
#pragma once

#include <QTest>
#include <gtest/gtest.h>

#define ASSERT_SOON(cond, ms) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, ms)) << #cond
