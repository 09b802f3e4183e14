/*
 * Checks the number dialogs of the selection commands, first alone and then through a view. The
 * first test types texts into each dialog's field and reads the outcome from TakeValue and a
 * recording message sink. The second sends command ids to a view on a 40 x 30 image while a runner
 * function answers the dialogs. Its steps build on each other: contract, expand and rotate need
 * the selection that selecting all made.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QValidator>

#include "platform/message_sink.h"
#include "tools/transform_tools.h"
#include "view/selection_dialogs.h"
#include "view_test_support.h"

TEST(SelectionDialogs, DefaultsAndLimits)
{
    // The good text is the upper limit and the first bad one is just past it: a border of 200
    // passes, 201 does not.
    struct Case {
        std::function<CDlgSelectionValue*()> make;
        double def;
        const char* good;
        std::vector<const char*> bad;
    } cases[] = {
        {[] { return new CDlgBorder; }, 1, "200", {"201", "0", ""}},
        {[] { return new CDlgContract; }, 1, "100", {"101", "0"}},
        {[] { return new CDlgExpand; }, 1, "100", {"101", "0"}},
        {[] { return new CDlgFeather; }, 5, "250", {"251", "0"}},
    };
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    for (const Case& c : cases) {
        // The second round comes after the first accepted the upper limit, so a dialog that
        // remembered its last value would fail the default check.
        for (int opening = 0; opening < 2; ++opening) {
            std::unique_ptr<CDlgSelectionValue> dlg(c.make());
            EXPECT_EQ(dlg->Value(), c.def); // every opening starts from the default
            EXPECT_EQ(dlg->Field()->text().toDouble(), c.def);
            for (const char* text : c.bad) {
                dlg->Field()->setText(QString::fromUtf8(text));
                const std::size_t before = sink.entries.size();
                EXPECT_FALSE(dlg->TakeValue()) << text;
                EXPECT_EQ(sink.entries.size(), before + 1);
            }
            dlg->Field()->setText(QString::fromUtf8(c.good));
            EXPECT_TRUE(dlg->TakeValue());
            EXPECT_EQ(dlg->Value(), QString::fromUtf8(c.good).toDouble());
        }
    }
    // Digits only: no sign, no point.
    CDlgFeather feather;
    int pos = 0;
    QString typed = QStringLiteral("2.5");
    EXPECT_NE(feather.Field()->validator()->validate(typed, pos), QValidator::Acceptable);
}

TEST(SelectionView, SelectCommandsThroughTheView)
{
    ScopedAppState appState;
    CPaintDoc doc;
    RecordingHooks hooks;
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    CPaintImage* image = MakeImage(doc, 40, 30);
    auto view = MakeView(doc, 100, 100);
    CCmdUI none(ID_SELECT_NONE);
    view->OnUpdateCommandUI(none);
    EXPECT_FALSE(none.m_bEnabled); // nothing selected yet
    ASSERT_TRUE(view->OnCommand(ID_SELECT_ALL));
    EXPECT_TRUE(image->HasFloatingSelection());
    view->OnUpdateCommandUI(none);
    EXPECT_TRUE(none.m_bEnabled);

    SetSelectionDialogRunner([](CDlgSelectionValue& dlg) {
        dlg.Field()->setText(QStringLiteral("3"));
        return dlg.TakeValue();
    });
    ASSERT_TRUE(view->OnCommand(ID_SELECT_CONTRACT));
    // A value of 3 brings each edge in by 4 here: the full 40 x 30 rectangle becomes 4 to 36
    // across and 4 to 26 down.
    EXPECT_EQ(image->m_rcFloat, CRect(4, 4, 36, 26));
    SetSelectionDialogRunner([](CDlgSelectionValue&) { return false; }); // cancelled: nothing recorded
    const std::size_t steps = image->m_undoList.size();
    // A cancelled command still counts as handled, so the unchanged undo list is what shows that
    // nothing was recorded.
    ASSERT_TRUE(view->OnCommand(ID_SELECT_EXPAND));
    EXPECT_EQ(image->m_undoList.size(), steps);
    // No scope object holds the runner, so it is cleared by hand.
    SetSelectionDialogRunner(nullptr);

    // A transform command frames the floating selection and makes its tool current.
    ASSERT_TRUE(view->OnCommand(ID_TOOL_SEL_ROTATE));
    EXPECT_EQ(g_nCurrentTool(), TOOL_SEL_ROTATE);
    EXPECT_TRUE(image->m_bTransformFrame);
    EXPECT_TRUE(view->Overlay().Has(OverlayKey::kTransform));
    ASSERT_TRUE(view->OnCommand(ID_SELECT_NONE));
    EXPECT_FALSE(image->HasFloatingSelection());
}
