// The real program under a window manager: a selection mode that a held key
// set is never written to the settings.
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../real_paint.h"

using namespace realpaint;

// Ctrl+Q with a selection tool current and a document window in front: Ctrl
// sets "subtract" while it is down, and the program ends before its release
// comes. The next start must not begin in "subtract".
TEST(SelectionModeSettings, CtrlQuitLeavesTheChosenModeInTheSettings)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    Program paint(&config);
    ASSERT_TRUE(paint.Start());

    // A new image: its window has the keys, the rectangle tool is current.
    ASSERT_TRUE(WaitUntil([] {
        Activate(QStringLiteral("^벨루믹스 페인트$"));
        Key(QStringLiteral("ctrl+n"));
        return WaitForWindow(kNewImageTitle, 3000);
    }, 60000));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitWindowGone(kNewImageTitle));
    ASSERT_TRUE(WaitUntil([] { return ActiveWindowName().contains(QStringLiteral("벨루믹스 페인트 - ")); }));

    Xdo({"keydown", "ctrl"});
    Xdo({"key", "q"});
    const testing::AssertionResult ended = paint.Ends(30000);
    Xdo({"keyup", "ctrl"});
    ASSERT_TRUE(ended) << "Ctrl+Q ends the program (nothing to save)";

    QSettings ini(SettingsFile(config), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Floater/Mode"), 1).toInt(), 1);
}
