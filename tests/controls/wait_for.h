// Waiting on a condition inside GoogleTest: the QTRY_ macros report to
// QTestLib and return silently, which GoogleTest would count as a pass.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#define ASSERT_SOON(cond, ms) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, ms)) << #cond

// A widget as the X server shows it, grabbed until ready holds for the
// picture (or the ceiling passes): the window system shows what the program
// painted a little later.
inline QImage GrabUntil(QWidget* w, const std::function<bool(const QImage&)>& ready, int ms = 10000)
{
    QImage shot;
    QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage();
            return ready(shot);
        },
        ms);
    return shot;
}
