// The main toolbar: file, clipboard, undo, print, scan, album and about
// buttons; Open, Paste and Print carry drop-down menus.
#pragma once

#include <QToolBar>

#include "platform/wintypes.h"

class CShellCommands;
class QMenu;
class QToolButton;

class CMainToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        int image; // -1 for a separator
        UINT command;
        enum Style { Plain, DropDown, WholeDropDown, Separator } style;
    };
    static const Button kButtons[20];

    explicit CMainToolBar(QWidget* parent = nullptr);
    // Adds the buttons; dropMenus gives the pop-up of menus 134, 197 and 268.
    void Init(CShellCommands* commands, QMenu* menu134, QMenu* menu197, QMenu* menu268);
    // Whether the button shows its text when text is shown beside selected icons.
    static bool HasButtonText(UINT command);
    QToolButton* ButtonFor(UINT command) const;
};
