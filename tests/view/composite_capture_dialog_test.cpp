// The image composite and capture settings dialogs: the composite joins the
// image with a copy of itself until a file is chosen, keeps the previous
// second image when a file cannot be read, and lays the join out from the
// marker; the capture dialog's enable rule, record round trip and hot key.
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/virtual_keys.h"
#include "view/dlg_blend.h"
#include "view/dlg_capture.h"
#include "view_test_support.h"
#include "../scoped_profile.h"


// Drives both dialogs without exec(): the tests look up child controls by id, set them, and click
// button 1 to accept or 2 to cancel. Each installs an in-memory profile before building a dialog,
// because construction already takes values from it. The composite leaves its outcome in the
// dialog's own m_result, while the capture dialog writes back to the caller's variables and runs a
// save callback, so those can be checked after it is destroyed.
TEST(CompositeDialog, JoinsACopyUntilAFileIsChosenAndKeepsItWhenALoadFails)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    MemoryProfile profile;
    profile.WriteProfileInt("Blend", "Percent", 250);
    const ScopedAppProfile useProfile(&profile);
    CPaintDoc doc;
    CPaintImage* image = MakeImage(doc, 100, 60);
    CDlgBlend dlg(image);
    EXPECT_EQ(dlg.m_nOpacity, 100) << "clamped";
    EXPECT_EQ(dlg.SecondPreview(), QRect(275 + 80, 30 + 100, 100, 60)) << "small images preview at their size, centred";
    // The marker starts on the left edge of the second preview, halfway down its 60 rows, which
    // joins the images side by side.
    EXPECT_EQ(dlg.JoinPoint(), QPoint(275 + 80, 130 + 30));

    EXPECT_FALSE(dlg.LoadSecondImage(QStringLiteral("/nonexistent/none.png")));
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_TRUE(dlg.m_strPath.isEmpty());

    Child<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_result.width, 200);
    EXPECT_EQ(dlg.m_result.height, 60);
    const auto& px = dlg.m_result.pixels;
    // 300 bytes are 100 pixels of three bytes, so this compares the left and right halves of the
    // first joined row.
    EXPECT_TRUE(std::equal(px.begin(), px.begin() + 300, px.begin() + 300)) << "both halves are the image";
    const COLORREF c = PatternColor(7, 0);
    EXPECT_EQ(px[7 * 3], GetRValue(c));

    // Overlap of 30 columns, join row at the second image's top.
    dlg.SetJoinPoint(QPoint(275 + 80 + 30, 130));
    // The width is 100 + 100 - 30 = 170. The second image's top meets row 30 of the first, so the
    // height is 30 + 60 = 90.
    dlg.accept();
    EXPECT_EQ(dlg.m_result.width, 170);
    EXPECT_EQ(dlg.m_result.height, 90);
}

TEST(CaptureDialog, CornerFieldsFollowTheShapeOkSavesCancelDoesNot)
{
    MemoryProfile profile;
    const ScopedAppProfile useProfile(&profile);
    int hot = 122, mod = 0, area = 2, w = 100, h = 50, back = 1;
    int saves = 0;
    {
        // The record is tied to these locals, so an accepted dialog changes them directly; the
        // cancelled one must leave them alone despite its edits.
        CDlgCapture dlg({hot, mod, area, w, h, back}, [&] { ++saves; });
        EXPECT_EQ(Child<QLineEdit>(dlg, 1014)->text(), "100") << "the profile's default, not the record's 50";
        EXPECT_FALSE(Child<QLineEdit>(dlg, 1024)->isEnabled());
        Child<QComboBox>(dlg, 1023)->setCurrentIndex(2);
        EXPECT_TRUE(Child<QLineEdit>(dlg, 1024)->isEnabled());
        Child<QComboBox>(dlg, 1023)->setCurrentIndex(4);
        EXPECT_FALSE(Child<QLineEdit>(dlg, 1014)->isEnabled());
        EXPECT_EQ(Child<QKeySequenceEdit>(dlg, 1026)->keySequence(), QKeySequence(Qt::Key_F11));
        Child<QKeySequenceEdit>(dlg, 1026)->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F12));
        Child<QPushButton>(dlg, 2)->click();
    }
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(area, 2);
    EXPECT_EQ(hot, 122);
    {
        CDlgCapture dlg({hot, mod, area, w, h, back}, [&] { ++saves; });
        Child<QKeySequenceEdit>(dlg, 1026)->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F11));
        // The shape list counts from 0 and the record from 1, so index 2 is stored as area 3; the
        // list below stores its index unchanged.
        Child<QComboBox>(dlg, 1023)->setCurrentIndex(2);
        Child<QComboBox>(dlg, 1025)->setCurrentIndex(3);
        Child<QPushButton>(dlg, 1)->click();
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(hot, 0x7A);
    EXPECT_EQ(mod, HOTKEYF_CONTROL);
    EXPECT_EQ(area, 3);
    // The height field opened with the profile's 100, so accepting replaces the record's 50 even
    // though nobody edited it.
    EXPECT_EQ(h, 100);
    EXPECT_EQ(back, 3);
    {
        CDlgCapture dlg({hot, mod, area, w, h, back}, [&] { ++saves; });
        EXPECT_EQ(Child<QKeySequenceEdit>(dlg, 1026)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F11));
        EXPECT_TRUE(Child<QLineEdit>(dlg, 1024)->isEnabled());
        Child<QPushButton>(dlg, 1)->click(); // nothing changed: still saved
    }
    EXPECT_EQ(saves, 2);
}
