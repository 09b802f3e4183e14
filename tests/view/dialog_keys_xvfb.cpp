// Dialogs of the image and text commands through the keyboard alone, on an
// X server under a window manager: the canvas size's anchor grid takes the
// focus and the arrow keys, the text dialog opens with the text box taking
// what is typed, and the image size's limit holds typed widths only.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "controls/font_combo.h"
#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "view/dlg_canvas_size.h"
#include "view/dlg_image_size.h"
#include "view/dlg_text_input.h"

using namespace realpaint;

namespace {

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SharedWindowManager().Running()); }

    // Shows the dialog where the keys will find it, active.
    static testing::AssertionResult ShowActive(QDialog& dlg)
    {
        if (!ShowTopLevel(dlg, {60, 60}))
            return testing::AssertionFailure() << "the dialog is not shown";
        if (!Activate(QStringLiteral("^") + QRegularExpression::escape(dlg.windowTitle()) + QStringLiteral("$"))
            || !WaitUntil([&] { return dlg.isActiveWindow(); }, 10000))
            return testing::AssertionFailure() << "the dialog is not active";
        return testing::AssertionSuccess();
    }
};

QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nothing");
}

} // namespace

// Tab reaches the anchor grid after the fields and before 확인; the arrows
// move the anchor a cell at a time and stop at the grid's edges.
TEST_F(DialogKeys, TheCanvasAnchorGridTakesTheFocusAndTheArrows)
{
    CDlgCanvasSize dlg(nullptr, RGB(255, 255, 255));
    ASSERT_TRUE(ShowActive(dlg));
    ASSERT_EQ(dlg.m_nPicture % 9, 4);
    QWidget* grid = dlg.childAt(80 + 30, 160 + 30);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 8 && !grid->hasFocus(); ++i) {
        QWidget* before = QApplication::focusWidget();
        Key(QStringLiteral("Tab"));
        ASSERT_SOON(QApplication::focusWidget() != before, 10000);
        ASSERT_FALSE(qobject_cast<QPushButton*>(QApplication::focusWidget())) << "Tab reached a button first";
    }
    ASSERT_TRUE(grid->hasFocus()) << "the focus is on " << FocusName().toStdString();

    struct Step {
        const char* key;
        int cell; // 0..8, row by row from the top left
    };
    const Step steps[] = {
        {"Left", 3}, {"Up", 0}, {"Up", 0}, {"Left", 0}, {"Right", 1}, {"Right", 2}, {"Right", 2},
        {"Down", 5}, {"Down", 8}, {"Down", 8}, {"Left", 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(QString::fromLatin1(s.key));
        ASSERT_SOON(dlg.m_nPicture % 9 == s.cell, 10000) << "the anchor is at " << dlg.m_nPicture % 9;
        ASSERT_TRUE(grid->hasFocus());
    }
    Key(QStringLiteral("Tab"));
    ASSERT_SOON(QApplication::focusWidget() && qobject_cast<QPushButton*>(QApplication::focusWidget()), 10000);
    EXPECT_EQ(static_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("확인"));
    dlg.reject();
}

// The text dialog opens with the focus in its text box: typed words are the
// text, and the font list keeps its font.
TEST_F(DialogKeys, TheTextDialogTakesTypedTextInItsTextBox)
{
    CDlgTextInput dlg;
    const QString font = dlg.m_cbFont->currentText();
    ASSERT_TRUE(ShowActive(dlg));
    ASSERT_SOON(dlg.m_edText->hasFocus(), 10000) << "the focus is on " << FocusName().toStdString();
    Type(QStringLiteral("Hello"));
    ASSERT_SOON(dlg.m_edText->toPlainText() == QStringLiteral("Hello"), 10000)
        << dlg.m_edText->toPlainText().toStdString();
    EXPECT_EQ(dlg.m_strText, QStringLiteral("Hello"));
    EXPECT_EQ(dlg.m_cbFont->currentText(), font);
    dlg.reject();
}

// A picture wider than the dialog's limit (one the program opened): the
// dialog opens without a word and keeps the picture's width when the focus
// passes through the field; a width typed over the limit is said and brought
// down to it when the field is left.
TEST_F(DialogKeys, TheImageSizeLimitHoldsWhatIsTypedNotThePicturesOwnSize)
{
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintImage img;
    ASSERT_TRUE(img.Create(5200, 40, 0, 2));
    CDlgImageSize dlg(&img);
    EXPECT_TRUE(sink.entries.empty()) << "said at opening: " << sink.entries.front().text;
    ASSERT_TRUE(ShowActive(dlg));
    auto* width = dlg.findChild<QLineEdit*>(QStringLiteral("24336"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text().toStdString(), "5200");

    ClickAt(OnScreen(width, width->rect().center()));
    ASSERT_SOON(width->hasFocus(), 10000);
    Key(QStringLiteral("Tab"));
    ASSERT_SOON(!width->hasFocus(), 10000);
    EXPECT_EQ(width->text().toStdString(), "5200") << "the picture's own width, untouched";
    EXPECT_TRUE(sink.entries.empty());

    ClickAt(OnScreen(width, width->rect().center()));
    ASSERT_SOON(width->hasFocus(), 10000);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("6000"));
    ASSERT_SOON(width->text() == QStringLiteral("6000"), 10000);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries.front().text, LoadStringRes(IDS_WIDTH_TOO_LARGE));
    Key(QStringLiteral("Tab"));
    ASSERT_SOON(width->text() == QStringLiteral("5000"), 10000) << "left at " << width->text().toStdString();
    dlg.reject();
}
