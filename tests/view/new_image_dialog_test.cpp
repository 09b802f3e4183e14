// The New Image dialog: defaults from an empty record, the 1..5000 limits on
// the keystroke and on OK, the record round trip and its "Kind" coding.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/message_sink.h"
#include "view/dlg_new_image.h"
#include "view_test_support.h"

namespace {

// Answers the dialog starts from and writes back on OK. Ref() passes the fields in the order
// width, height, kind, color, and a changed dialog answer shows up here afterwards, so a Record
// has to outlive the dialogs opened on it.
struct Record {
    int width = 100, height = 100, kind = 2, color = 0;
    NewImageRecord Ref() { return {width, height, kind, color}; }
};

} // namespace

TEST(NewImageDialog, EmptyRecordOpensAt100By100WhiteTrueColour)
{
    Record rec;
    // The out-variables start at values that differ from the record's, so the fields checked below
    // can only have been filled from the record: kind 2 gives type index 2 and color 0 gives
    // background index 0.
    int w = 0, h = 0, bg = -1, type = -1;
    CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
    EXPECT_EQ(Child<QLineEdit>(dlg, 20011)->text(), "100");
    EXPECT_EQ(Child<QLineEdit>(dlg, 20012)->text(), "100");
    EXPECT_EQ(Child<QComboBox>(dlg, 20016)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(dlg, 20017)->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>(dlg, 20014)->currentIndex(), 0);
    EXPECT_EQ(dlg.windowTitle(), "새로운 이미지");
}

TEST(NewImageDialog, SizesOutside1To5000AreRefusedOnTheKeystrokeAndOnOk)
{
    // The sink has to be in place before the first keystroke, because each refusal is judged by
    // the message it records.
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    Record rec;
    int w = 0, h = 0, bg = 0, type = 0;
    CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
    auto* width = Child<QLineEdit>(dlg, 20011);

    Retype(width, "5000");
    EXPECT_EQ(width->text(), "5000");
    EXPECT_TRUE(sink.entries.empty());

    // End puts the caret behind the last digit, so the typed 1 would make 50001, which is over the
    // limit.
    QTest::keyClick(width, Qt::Key_End);
    QTest::keyClicks(width, "1"); // 50001
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "1에서 5000 사이의 정수를 입력하십시오.");
    EXPECT_EQ(width->text(), "5000") << "the last accepted number comes back";

    sink.entries.clear();
    width->setText("0"); // bypasses the keystroke check: OK must refuse it
    // The refusal leaves the dialog open: result() stays 0, and neither the record nor the
    // caller's w is touched.
    dlg.accept();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(rec.width, 100) << "nothing stored";
    EXPECT_EQ(w, 0);

    sink.entries.clear();
    // setText makes 12 the starting number. The first Backspace leaves 1, which is accepted
    // silently; the second would leave nothing, so exactly one message appears and the 1 returns.
    width->setText("12");
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClick(width, Qt::Key_Backspace); // emptied
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "양의 정수를 입력하십시오.");
    EXPECT_EQ(width->text(), "1") << "the last accepted number";
}

TEST(NewImageDialog, OkStoresTheAnswersAndCancelStoresNothing)
{
    Record rec;
    {
        int w = 0, h = 0, bg = 0, type = 0;
        CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
        Child<QLineEdit>(dlg, 20011)->setText("640");
        Child<QLineEdit>(dlg, 20012)->setText("480");
        Child<QComboBox>(dlg, 20016)->setCurrentIndex(1);
        Child<QComboBox>(dlg, 20014)->setCurrentIndex(2); // centimetres: numbers stay pixels
        // Id 1 is the OK button and id 2, used further down, is Cancel.
        Child<QPushButton>(dlg, 1)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(bg, 1);
        EXPECT_EQ(type, 2);
    }
    EXPECT_EQ(rec.width, 640);
    EXPECT_EQ(rec.height, 480);
    EXPECT_EQ(rec.color, 1);
    {
        // A second dialog on the same record opens with the stored answers. Cancel must then drop
        // the 33: w keeps its 0 and the record its 640.
        int w = 0, h = 0, bg = 0, type = 0;
        CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
        EXPECT_EQ(Child<QLineEdit>(dlg, 20011)->text(), "640");
        EXPECT_EQ(Child<QComboBox>(dlg, 20016)->currentIndex(), 1);
        Child<QLineEdit>(dlg, 20011)->setText("33");
        Child<QPushButton>(dlg, 2)->click();
        EXPECT_EQ(w, 0);
    }
    EXPECT_EQ(rec.width, 640);
}

TEST(NewImageDialog, TheChosenTypeComesBackEveryTime)
{
    for (int chosen = 0; chosen < 3; ++chosen) {
        Record rec;
        int w, h, bg, type = -1;
        {
            CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
            Child<QComboBox>(dlg, 20017)->setCurrentIndex(chosen);
            dlg.accept();
        }
        EXPECT_EQ(type, chosen);
        // Opened on the record the first dialog filled, after that dialog is gone, so the choice
        // has to survive the dialog itself.
        CDlgNewImage again(&w, &h, &bg, &type, rec.Ref());
        EXPECT_EQ(Child<QComboBox>(again, 20017)->currentIndex(), chosen) << "type " << chosen;
    }
    // Colour-mode codes Copy leaves behind: 0 black and white, 3 greyscale, others true colour.
    const int kinds[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 2}, {-7, 2}, {99, 2}};
    // Types run 0 black and white, 1 greyscale, 2 true colour. Kind 3 therefore becomes type 1,
    // while unknown codes such as -7 and 99 fall to 2.
    for (const auto& k : kinds)
        EXPECT_EQ(NewImageKindToType(k[0]), k[1]) << "kind " << k[0];
}

TEST(NewImageDialog, SpinButtonsStepTheirFieldWithin4To5000)
{
    Record rec;
    // The width starts on the upper limit and the height one above the lower limit, so a single
    // click reaches either end.
    rec.width = 5000;
    rec.height = 5;
    int w = 0, h = 0, bg = 0, type = 0;
    CDlgNewImage dlg(&w, &h, &bg, &type, rec.Ref());
    // The window is really shown so that the layout has placed the fields before their geometry is
    // compared, and so that clicks and focus work.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* width = Child<QLineEdit>(dlg, 20011);
    auto* height = Child<QLineEdit>(dlg, 20012);
    // each sits at the right end of its own field
    for (auto [spinId, field] : {std::pair{20018, width}, std::pair{20019, height}}) {
        QWidget* spin = Child<QWidget>(dlg, spinId);
        ASSERT_NE(spin, nullptr) << spinId;
        // QRect::right() is the last column inside the field, so right() + 1 is the first column
        // after it: the two touch without overlapping.
        EXPECT_EQ(spin->geometry().left(), field->geometry().right() + 1) << spinId;
        EXPECT_EQ(spin->geometry().top(), field->geometry().top()) << spinId;
    }
    auto arrow = [&](int id, const char* which) {
        auto* b = Child<QWidget>(dlg, id)->findChild<QToolButton*>(QString::fromLatin1(which));
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
    arrow(20018, "up"); // already at the top
    EXPECT_EQ(width->text(), "5000");
    arrow(20018, "down");
    EXPECT_EQ(width->text(), "4999");
    arrow(20019, "down"); // 5 -> 4, and no lower
    arrow(20019, "down");
    EXPECT_EQ(height->text(), "4");
    height->setFocus();
    // The Up key steps the field as the arrow does: 4, 5, 6.
    QTest::keyClick(height, Qt::Key_Up);
    QTest::keyClick(height, Qt::Key_Up);
    EXPECT_EQ(height->text(), "6");
    Child<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(w, 4999);
    EXPECT_EQ(h, 6);
}
