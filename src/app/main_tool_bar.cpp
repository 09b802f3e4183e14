#include "app/main_tool_bar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "app/shell_art.h"
#include "app/shell_commands.h"

const CMainToolBar::Button CMainToolBar::kButtons[20] = {
    {0, 57600, Button::Plain},  {1, 57601, Button::DropDown},      {2, 57603, Button::Plain},         {-1, 0, Button::Separator},
    {3, 57635, Button::Plain},  {4, 57634, Button::Plain},         {5, 57637, Button::WholeDropDown}, {-1, 0, Button::Separator},
    {6, 57643, Button::Plain},  {7, 57644, Button::Plain},         {-1, 0, Button::Separator},        {8, 57607, Button::WholeDropDown},
    {-1, 0, Button::Separator}, {9, 30226, Button::Plain},         {-1, 0, Button::Separator},        {10, 30093, Button::Plain},
    {11, 30094, Button::Plain}, {-1, 0, Button::Separator},        {12, 57664, Button::Plain},        {-1, 0, Button::Separator},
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
    case 57600: case 57601: case 57603: case 57607: case 57634: case 57635: case 57637:
    case 57643: case 57644: case 57664: case 30093: case 30094: case 30226:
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
        QAction* a = commands->MakeButton(b.command, shell_art::MainToolbarIcon(b.image), this);
        a->setObjectName(QStringLiteral("cmd-%1").arg(b.command));
        addAction(a);
        auto* btn = qobject_cast<QToolButton*>(widgetForAction(a));
        if (!btn)
            continue;
        if (b.command == 57601 && menu134) {
            btn->setMenu(menu134);
            btn->setPopupMode(QToolButton::MenuButtonPopup);
        } else if (b.command == 57637 && menu197) {
            btn->setMenu(menu197);
            btn->setPopupMode(QToolButton::InstantPopup);
        } else if (b.command == 57607 && menu268) {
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
