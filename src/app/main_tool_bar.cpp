/*
 * Builds the application's main tool bar from a fixed table of commands and lets the user
 * rearrange it. Init makes one action for each command and applies the default layout; from then
 * on a layout is a list of command ids, with 0 for a separator. Changes of layout go through
 * SetLayout, which rebuilds the bar and records in m_layout what it accepted. The layout is stored
 * in the profile as comma-separated text, and LoadState must follow Init, because SetLayout drops
 * commands that have no action yet.
 */
#include "app/main_tool_bar.h"

#include <algorithm>
#include <charconv>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "app/dlg_customize_toolbar.h"
#include "platform/art_qt.h"
#include "platform/profile.h"
#include "platform/shell_commands_qt.h"
#include "platform/string_table_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

const char* const kStateSection = "MainToolbarState";
const char* const kButtonsEntry = "Buttons";

} // namespace

// Separator rows carry command 0, which is also how a layout writes a separator; ParseLayout
// relies on this to accept 0 as a known id.
const CMainToolBar::Button CMainToolBar::kButtons[20] = {
    {0, ID_FILE_NEW, Button::Plain}, {1, ID_FILE_OPEN, Button::DropDown}, {2, ID_FILE_SAVE, Button::Plain},
    {-1, 0, Button::Separator}, {3, ID_EDIT_CUT, Button::Plain}, {4, ID_EDIT_COPY, Button::Plain},
    {5, ID_EDIT_PASTE, Button::WholeDropDown}, {-1, 0, Button::Separator}, {6, ID_EDIT_UNDO, Button::Plain},
    {7, ID_EDIT_REDO, Button::Plain}, {-1, 0, Button::Separator}, {8, ID_FILE_PRINT, Button::WholeDropDown},
    {-1, 0, Button::Separator}, {9, ID_FILE_SCAN_ACQUIRE, Button::Plain}, {-1, 0, Button::Separator},
    {10, ID_FILE_ALBUM_OPEN, Button::Plain}, {11, ID_FILE_ALBUM_ADD, Button::Plain},
    {-1, 0, Button::Separator}, {12, ID_APP_ABOUT, Button::Plain}, {-1, 0, Button::Separator},
};

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent)
{
    // The frame's VerifyBarState looks up each saved "Bar-<id>" among its child widgets, so a
    // saved layout naming this bar is refused if the name changes.
    setObjectName(QStringLiteral("Bar-59392"));
    setWindowTitle(QStringLiteral("&Main Toolbar"));
    setIconSize(QSize(24, 24));
    // No text labels; the tips carry the names.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CMainToolBar::Init(CShellCommands* commands, QMenu* menu134, QMenu* menu197, QMenu* menu268)
{
    for (const Button& b : kButtons) {
        if (b.style == Button::Separator)
            continue;
        QAction* a = commands->MakeButton(b.command, LoadToolbarIcon(b.command), this);
        a->setObjectName(QStringLiteral("cmd-%1").arg(b.command));
        m_buttons[b.command] = a;
    }
    // The menus must be in place before SetLayout runs, since it attaches them while it adds the
    // buttons.
    m_menus[ID_FILE_OPEN] = menu134;
    m_menus[ID_EDIT_PASTE] = menu197;
    m_menus[ID_FILE_PRINT] = menu268;
    SetLayout(DefaultLayout());
}

CMainToolBar::Layout CMainToolBar::DefaultLayout()
{
    Layout layout;
    for (const Button& b : kButtons)
        layout.push_back(b.style == Button::Separator ? 0 : b.command);
    return layout;
}

// Returns a copy: SetLayout clears m_layout before reading its argument, so a reference to
// m_layout would arrive there already empty.
CMainToolBar::Layout CMainToolBar::CurrentLayout() const { return m_layout; }

void CMainToolBar::SetLayout(const Layout& wanted)
{
    // The bar makes a new button each time an action is added, so the menus
    // are given to the buttons again; separators are made afresh.
    for (QAction* a : actions()) {
        removeAction(a);
        // The command actions survive removal, as m_buttons keeps them for the next layout; a
        // separator left undeleted would pile up with each rebuild.
        if (a->isSeparator())
            delete a;
    }
    m_layout.clear();
    for (UINT command : wanted) {
        if (m_layout.size() >= kMaxEntries)
            break;
        if (command == 0) {
            addSeparator();
            m_layout.push_back(0);
            continue;
        }
        const auto it = m_buttons.find(command);
        // A widget holds an action only once, so a repeated command is skipped to keep m_layout in
        // step with the bar. Separators were handled above and may repeat.
        if (it == m_buttons.end() || std::find(m_layout.begin(), m_layout.end(), command) != m_layout.end())
            continue;
        addAction(it->second);
        m_layout.push_back(command);
        auto* btn = qobject_cast<QToolButton*>(widgetForAction(it->second));
        const auto menu = m_menus.find(command);
        if (!btn || menu == m_menus.end() || !menu->second)
            continue;
        btn->setMenu(menu->second);
        // Open keeps its own click beside the arrow; Paste and Print only drop down.
        btn->setPopupMode(command == ID_FILE_OPEN ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    }
    emit layoutChanged();
}

CMainToolBar::Layout CMainToolBar::ParseLayout(const std::string& text)
{
    Layout layout;
    std::size_t pos = 0;
    // The <= lets empty text or a trailing comma give one last empty entry, which fails to parse
    // and adds nothing.
    while (pos <= text.size() && layout.size() < kMaxEntries) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        const char* first = text.data() + pos;
        const char* last = text.data() + end;
        while (first < last && *first == ' ')
            ++first;
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        // Parsing stops at the first non-digit, so "12abc" counts as 12, while "abc", "-5" or a
        // number too large for unsigned is skipped.
        if (ec == std::errc() && ptr != first) {
            const bool known = std::any_of(std::begin(kButtons), std::end(kButtons),
                                           [&](const Button& b) { return b.command == value; });
            const bool repeated = value != 0 && std::find(layout.begin(), layout.end(), value) != layout.end();
            if (known && !repeated)
                layout.push_back(value);
        }
        pos = end + 1;
    }
    return layout;
}

void CMainToolBar::SaveState(Profile& profile) const
{
    std::string text;
    for (UINT command : m_layout) {
        if (!text.empty())
            text += ',';
        text += std::to_string(command);
    }
    profile.WriteProfileString(kStateSection, kButtonsEntry, text);
}

void CMainToolBar::LoadState(Profile& profile)
{
    // A marker no stored list can be tells "nothing stored" from an empty bar.
    const std::string none = "-";
    const std::string text = profile.GetProfileString(kStateSection, kButtonsEntry, none);
    if (text != none)
        SetLayout(ParseLayout(text));
}

// Null when the command is not on the bar at present. The pointer must not be kept across
// SetLayout, which replaces the buttons.
QToolButton* CMainToolBar::ButtonFor(UINT command) const
{
    for (QAction* a : actions())
        if (CShellCommands::IdOf(a) == command)
            return qobject_cast<QToolButton*>(widgetForAction(a));
    return nullptr;
}

void CMainToolBar::Customize()
{
    CDlgCustomizeToolbar dlg(*this, window());
    dlg.exec();
}

void CMainToolBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The buttons take their own clicks; a double-click on the bar between
    // or beside them customises it.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Customize();
        return;
    }
    QToolBar::mouseDoubleClickEvent(event);
}

void CMainToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* customize = menu.addAction(LoadQString(IDS_TOOLBAR_CUSTOMIZE_MENU));
    event->accept();
    // A menu closed without a choice returns null, which never equals customize.
    if (menu.exec(event->globalPos()) == customize)
        Customize();
}
