// Entry point of the widget test programs: one QApplication for all tests.
#include <string>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "image_rules.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's own settings (a file dialog's last folder and history) in a folder
    // of this run's own, not the one every program of the user shares.
    QTemporaryDir qtSettings;
    for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, qtSettings.path());
    ::testing::InitGoogleTest(&argc, argv);
    // Every command a test gives a view leaves its image coherent.
    FailOnBrokenImageRules();
    return RUN_ALL_TESTS();
}
