// What the view asks of the windows around it, answered by the main frame.
#pragma once

#include "view/view_shell_hooks.h"

class CMainFrame;
class CChildFrame;

class CFrameViewHooks : public ViewShellHooks {
public:
    explicit CFrameViewHooks(CMainFrame* frame) : m_pFrame(frame) {}

    void ShowOptionPanel(OptionPanel panel) override;
    bool IsBrushBoxVisible() const override;
    void ShowBrushBox(bool show) override;
    void SetStatusText(int pane, const std::string& text) override;
    void RedrawTopRuler(CPaintView* view) override;
    void RedrawLeftRuler(CPaintView* view) override;
    void UpdateFrameTitle(CPaintView* view) override;
    bool IsChildFrameMaximized(CPaintView* view) const override;

private:
    CChildFrame* FrameOf(CPaintView* view) const;
    CMainFrame* m_pFrame;
};
