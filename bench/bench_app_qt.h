// The one QApplication of a benchmark program with windows (offscreen unless
// the environment names a platform), made at the first call.
#pragma once

#include <QApplication>

inline QApplication& BenchApplication()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}
