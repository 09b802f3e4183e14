// Typing undone in the number fields of the panels and the option bar,
// through the X server as a user does it: a click in the field, its text
// selected and digits typed, a letter the number field refuses after them,
// then Ctrl+Z and Ctrl+Shift+Z. The field's text comes back as it was
// before the typing and then as typed, read from the widget; the picture,
// its selection and History stay as they were.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <string>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "controls/option_panel.h"
#include "controls/transparent_dialog_bar.h"
#include "panels/brush_bar_qt.h"
#include "panels/color_bar_qt.h"
#include "panels/color_mixer_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_picture_brush_qt.h"
#include "picture_state.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

using namespace realpaint;

namespace {

// One field kind: the tool that shows it (0: any), where it is, and what is
// typed: digits inside its range that differ from its first text, and a
// letter where the field takes numbers only.
struct FieldRow {
    const char* name;
    UINT tool;
    std::function<QLineEdit*(CMainFrame&)> field;
    const char* typed;
};

QLineEdit* OptionField(CMainFrame& f, UINT id)
{
    COptionPanel* panel = f.m_wndOptionBar.VisiblePanel();
    return panel ? qobject_cast<QLineEdit*>(panel->Item(id)) : nullptr;
}

const FieldRow kFields[] = {
    // The colour box: its channels (whose typing sets the colour) and its
    // mix ratio.
    {"colour box R", 0, [](CMainFrame& f) { return f.m_wndColorBox.m_pMixer->m_editRed; }, "42x"},
    {"colour box G", 0, [](CMainFrame& f) { return f.m_wndColorBox.m_pMixer->m_editGreen; }, "42x"},
    {"colour box B", 0, [](CMainFrame& f) { return f.m_wndColorBox.m_pMixer->m_editBlue; }, "42x"},
    {"colour box mix ratio", 0, [](CMainFrame& f) { return f.m_wndColorBox.m_pMixer->m_editMix; }, "42x"},
    // The brush box: its library page's blur and its picture page's size (a
    // plain text field, which refuses nothing).
    {"brush box blur", ID_TOOL_BRUSH, [](CMainFrame& f) { return f.m_wndBrushBox.m_pLibrary->BlurEdit(); }, "7x"},
    {"brush box picture size", ID_TOOL_PHOTO_BRUSH,
     [](CMainFrame& f) { return f.m_wndBrushBox.m_pPictures->m_pSizeEdit; }, "42"},
    // The option bar: bare pixel edits, ranged and unranged value rows, and
    // rows whose typed value stays as typed.
    {"option bar feather", ID_TOOL_RECT_SELECT, [](CMainFrame& f) { return OptionField(f, 1101); }, "4x"},
    {"eraser opacity", ID_TOOL_ERASER, [](CMainFrame& f) { return OptionField(f, kOpacityRow.edit); }, "42x"},
    {"eraser spacing", ID_TOOL_ERASER, [](CMainFrame& f) { return OptionField(f, kSpacingRow.edit); }, "42x"},
    {"brush opacity", ID_TOOL_BRUSH, [](CMainFrame& f) { return OptionField(f, kOpacityRow.edit); }, "42x"},
    {"airbrush pressure", ID_TOOL_AIRBRUSH, [](CMainFrame& f) { return OptionField(f, kThirdRow.edit); }, "42x"},
};

class FieldUndo : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running()) << "openbox (scripts/setup) runs the window manager";
        image = ShowPanelsOverAPictureWithUndoAndRedo();
        ASSERT_NE(image, nullptr);
    }

    void TearDown() override
    {
        if (CPaintDoc* doc = frame ? frame->GetActiveDocument() : nullptr)
            doc->SetModifiedFlag(FALSE);
        ShellTest::TearDown();
    }

    // Clicks the field (its window activated first) until it has the focus.
    static bool FocusByClick(QLineEdit* field)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QWidget* window = field->window();
            if (!window->isActiveWindow())
                Xdo({"windowactivate", "--sync", QString::number(window->winId())});
            const QPoint at = OnScreen(field, field->rect().center());
            if (at == QPoint(-1, -1))
                return false;
            ClickAt(at);
            if (WaitUntil([&] { return QApplication::focusWidget() == field; }, 5000))
                return true;
        }
        return false;
    }

    CPaintImage* image = nullptr;
};

} // namespace

// Each row's faults are gathered, so that one run names every field kind
// that loses its typing's undo. The refused letter's write-back is a step
// of its own: Ctrl+Z may take one press more than the typing.
TEST_F(FieldUndo, CtrlZUndoesTheTypingAndCtrlShiftZRedoesItInEveryFieldKind)
{
    for (const FieldRow& row : kFields) {
        SCOPED_TRACE(row.name);
        if (row.tool) {
            ASSERT_TRUE(frame->Commands()->Execute(row.tool));
        }
        QCoreApplication::processEvents();
        QPointer<QLineEdit> field = row.field(*frame);
        ASSERT_TRUE(field);
        ASSERT_SOON(field->isVisible() && field->isEnabled(), 20000);
        ASSERT_TRUE(FocusByClick(field)) << "the field never took the focus";
        const QString before = field->text();
        const PictureState picture = StateOf(*image);
        const QString digits = QString::fromLatin1(row.typed).remove(QLatin1Char('x'));
        const bool refused = digits != QLatin1String(row.typed);
        Key(QStringLiteral("ctrl+a"));
        Type(QString::fromLatin1(row.typed));
        // Typed: the digits there, and a refused letter's value selected.
        if (!WaitUntil([&] { return field->text().contains(digits) && (!refused || field->hasSelectedText()); },
                       10000)) {
            ADD_FAILURE() << "typed \"" << row.typed << "\", the field reads \"" << field->text().toStdString() << '"';
            continue;
        }
        const QString typed = field->text();
        EXPECT_NE(typed, before);

        int presses = 0;
        while (presses < 3 && field->text() != before) {
            Key(QStringLiteral("ctrl+z"));
            ++presses;
            WaitUntil([&] { return field->text() == before; }, 5000);
        }
        EXPECT_EQ(field->text().toStdString(), before.toStdString()) << "after " << presses << " Ctrl+Z";
        EXPECT_LE(presses, refused ? 2 : 1);
        for (int i = 0; i < presses; ++i)
            Key(QStringLiteral("ctrl+shift+z"));
        EXPECT_TRUE(WaitUntil([&] { return field->text() == typed; }, 10000))
            << "Ctrl+Shift+Z left \"" << field->text().toStdString() << "\", not \"" << typed.toStdString() << '"';
        EXPECT_EQ(QApplication::focusWidget(), field.data());
        EXPECT_TRUE(StateOf(*image) == picture) << "the picture, its selection or History changed";
    }
}
