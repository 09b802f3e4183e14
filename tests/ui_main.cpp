// Entry point of the widget test programs: one QApplication for all tests.
#include <string>

#include <QApplication>
#include <gtest/gtest.h>

#include "image_rules.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Every command a test gives a view leaves its image coherent.
    FailOnBrokenImageRules();
    return RUN_ALL_TESTS();
}
