// The main toolbar's arrangement: the stored list read back with care, and
// the customisation dialog's moves as the bar shows them.
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/dlg_customize_toolbar.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

namespace {

using Layout = CMainToolBar::Layout;
using MainToolBarTest = ShellTest;

// The bar's buttons left to right, 0 for a separator.
Layout ShownOrder(CMainToolBar& bar)
{
    Layout out;
    for (QAction* a : bar.actions())
        out.push_back(a->isSeparator() ? 0 : CShellCommands::IdOf(a));
    return out;
}

} // namespace

TEST(MainToolBarLayout, StoredListsAreReadWithCare)
{
    const struct {
        const char* text;
        Layout layout;
    } cases[] = {
        {"", {}},
        {"57601,0,57600", {ID_FILE_OPEN, 0, ID_FILE_NEW}},
        // Unknown commands, words, a repeated button and blanks are dropped; separators may repeat.
        {" 57600, x,,57600,99999,-57601,0,0,57643", {ID_FILE_NEW, 0, 0, ID_EDIT_UNDO}},
        {"57600,99999999999999999999,57601", {ID_FILE_NEW, ID_FILE_OPEN}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainToolBar::ParseLayout(c.text), c.layout) << c.text;
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "0,";
    EXPECT_EQ(CMainToolBar::ParseLayout(many).size(), CMainToolBar::kMaxEntries);
}

TEST_F(MainToolBarTest, ArrangementComesBackAtStartAndNothingStoredKeepsTheDefault)
{
    MakeFrame();
    CMainToolBar& bar = frame->m_wndMainToolBar;
    EXPECT_EQ(bar.CurrentLayout(), CMainToolBar::DefaultLayout());
    EXPECT_EQ(ShownOrder(bar), CMainToolBar::DefaultLayout());
    const Layout mine = {ID_EDIT_UNDO, 0, ID_FILE_PRINT, ID_FILE_OPEN};
    bar.SetLayout(mine);
    CloseFrame();
    EXPECT_EQ(profile->GetProfileString("MainToolbarState", "Buttons", ""), "57643,0,57607,57601");

    OpenProfile();
    MakeFrame();
    EXPECT_EQ(ShownOrder(frame->m_wndMainToolBar), mine);
    // The drop-downs come with their buttons wherever they stand.
    EXPECT_EQ(frame->m_wndMainToolBar.ButtonFor(ID_FILE_PRINT)->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(frame->m_wndMainToolBar.ButtonFor(ID_FILE_OPEN)->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_NE(frame->m_wndMainToolBar.ButtonFor(ID_FILE_OPEN)->menu(), nullptr);
    EXPECT_EQ(frame->m_wndMainToolBar.ButtonFor(ID_FILE_SAVE), nullptr);

    frame->m_wndMainToolBar.SetLayout({});
    CloseFrame();
    OpenProfile();
    MakeFrame();
    EXPECT_TRUE(frame->m_wndMainToolBar.actions().isEmpty()) << "an emptied bar stays empty";
}

TEST_F(MainToolBarTest, DialogMovesButtonsBetweenTheListsAndTheBarFollows)
{
    MakeFrame();
    CMainToolBar& bar = frame->m_wndMainToolBar;
    CDlgCustomizeToolbar dlg(bar);
    QListWidget* available = dlg.Available();
    QListWidget* current = dlg.Current();
    ASSERT_EQ(available->count(), 1); // the separator only: every button is on the bar
    ASSERT_EQ(current->count(), 20);
    EXPECT_FALSE(dlg.Button(CDlgCustomizeToolbar::MoveUp)->isEnabled()); // the first row is chosen

    current->setCurrentRow(2); // 저장
    dlg.Button(CDlgCustomizeToolbar::Remove)->click();
    EXPECT_EQ(bar.ButtonFor(ID_FILE_SAVE), nullptr);
    ASSERT_EQ(available->count(), 2);
    EXPECT_EQ(available->item(1)->text(), QStringLiteral("저장"));
    current->setCurrentRow(0);
    dlg.Button(CDlgCustomizeToolbar::MoveDown)->click();
    available->setCurrentRow(1);
    current->setCurrentRow(1);
    dlg.Button(CDlgCustomizeToolbar::Add)->click(); // before the chosen row
    Layout expect = CMainToolBar::DefaultLayout();
    expect.erase(expect.begin() + 2);
    std::swap(expect[0], expect[1]);
    expect.insert(expect.begin() + 1, ID_FILE_SAVE);
    EXPECT_EQ(bar.CurrentLayout(), expect);
    EXPECT_EQ(ShownOrder(bar), expect);
    EXPECT_EQ(available->count(), 1);
    // The last row cannot go down; a separator added stays available.
    current->setCurrentRow(current->count() - 1);
    EXPECT_FALSE(dlg.Button(CDlgCustomizeToolbar::MoveDown)->isEnabled());
    available->setCurrentRow(0);
    dlg.Button(CDlgCustomizeToolbar::Add)->click();
    EXPECT_EQ(available->count(), 1);
    EXPECT_EQ(bar.CurrentLayout().size(), 21u);

    dlg.Button(CDlgCustomizeToolbar::Reset)->click();
    EXPECT_EQ(bar.CurrentLayout(), CMainToolBar::DefaultLayout());
    EXPECT_EQ(current->count(), 20);
    EXPECT_EQ(available->count(), 1);
}
