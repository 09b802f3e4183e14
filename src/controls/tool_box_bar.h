// The drawing tool box along the frame's left edge: fourteen tool buttons.
// PLACEHOLDER until the tool box lands: the buttons send their tool command
// and show their picture; press-and-hold fly-outs are not there yet.
#pragma once

#include <QToolBar>

#include <vector>

#include "platform/wintypes.h"

class CShellCommands;

class CToolBoxBar : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBoxBar(QWidget* parent = nullptr);

    // Loads the buttons of toolbar resource 254 (commands through the shell's command layer).
    BOOL LoadToolBar(UINT resourceId, CShellCommands* commands);
    // Records a fly-out group on a button; null when the button does not exist.
    CToolBoxBar* AddFlyout(int buttonIndex, UINT groupResource);

    struct Flyout {
        UINT command;
        UINT resource;
    };
    std::vector<Flyout> m_flyouts;
    static const UINT kButtons[14];

private:
    std::vector<QAction*> m_buttons;
};
