#include "app/main_tool_bar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "platform/art_qt.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"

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
    setObjectName(QStringLiteral("Bar-59392"));
    setWindowTitle(QStringLiteral("&Main Toolbar"));
    setIconSize(QSize(24, 24));
    // No text labels; the tips carry the names.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

bool CMainToolBar::HasButtonText(UINT command)
{
    switch (command) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_SAVE: case ID_FILE_PRINT:
    case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: case ID_EDIT_UNDO: case ID_EDIT_REDO:
    case ID_APP_ABOUT: case ID_FILE_ALBUM_OPEN: case ID_FILE_ALBUM_ADD: case ID_FILE_SCAN_ACQUIRE:
        return true;
    default:
        return false;
    }
}

void CMainToolBar::Init(CShellCommands* commands, QMenu* menu134, QMenu* menu197, QMenu* menu268)
{
    for (const Button& b : kButtons) {
        if (b.style == Button::Separator) {
            addSeparator();
            continue;
        }
        QAction* a = commands->MakeButton(b.command, LoadToolbarIcon(b.command), this);
        a->setObjectName(QStringLiteral("cmd-%1").arg(b.command));
        addAction(a);
        auto* btn = qobject_cast<QToolButton*>(widgetForAction(a));
        if (!btn)
            continue;
        if (b.command == ID_FILE_OPEN && menu134) {
            btn->setMenu(menu134);
            btn->setPopupMode(QToolButton::MenuButtonPopup);
        } else if (b.command == ID_EDIT_PASTE && menu197) {
            btn->setMenu(menu197);
            btn->setPopupMode(QToolButton::InstantPopup);
        } else if (b.command == ID_FILE_PRINT && menu268) {
            btn->setMenu(menu268);
            btn->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

QToolButton* CMainToolBar::ButtonFor(UINT command) const
{
    for (QAction* a : actions())
        if (CShellCommands::IdOf(a) == command)
            return qobject_cast<QToolButton*>(widgetForAction(a));
    return nullptr;
}
