// The view's shell hooks over the main frame and the child frames, used
// while the shell installs no hooks of its own.
#include <QApplication>
#include <QLabel>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "view/paint_view.h"
#include "view/view_shell_hooks.h"

namespace {

// Turns a view's requests into calls on the frame widgets around it, looking the frame up afresh
// on each call. Requests about shared parts search the top-level widgets for the main frame, while
// those about one view go through ChildOf. Where no frame is found, the call does nothing or
// answers false, so a view outside any frame can use the same hooks.
CMainFrame* MainFrame()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

// Climbs from the view's parent and returns the nearest child frame; a null view gives null.
CChildFrame* ChildOf(CPaintView* view)
{
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* child = qobject_cast<CChildFrame*>(w))
            return child;
    return nullptr;
}

class MainFrameViewHooks : public ViewShellHooks {
public:
    bool IsBrushBoxVisible() const override
    {
        CMainFrame* frame = MainFrame();
        return frame && frame->m_wndBrushBox.isVisible();
    }
    void ShowBrushBox(bool show) override
    {
        if (CMainFrame* frame = MainFrame())
            frame->ShowControlBar(&frame->m_wndBrushBox, show, show);
    }
    void SetStatusText(int pane, const std::string& text) override
    {
        CMainFrame* frame = MainFrame();
        if (!frame)
            return;
        // Any pane other than 1 or 2 lands on the file label, including the 0 that the view sends
        // for status messages.
        QLabel* label = pane == 1 ? frame->m_pPanePosition : pane == 2 ? frame->m_pPaneZoom : frame->m_pPaneFile;
        if (label) {
            label->setText(QString::fromStdString(text));
            // Paints at once, so the text shows even if the caller keeps the event loop busy.
            label->repaint();
        }
    }
    void RedrawTopRuler(CPaintView* view) override
    {
        if (CChildFrame* child = ChildOf(view); child && child->m_pRulerTop && child->m_pRulerTop->isVisible())
            child->m_pRulerTop->update();
    }
    void RedrawLeftRuler(CPaintView* view) override
    {
        if (CChildFrame* child = ChildOf(view); child && child->m_pRulerLeft && child->m_pRulerLeft->isVisible())
            child->m_pRulerLeft->update();
    }
    void UpdateFrameTitle(CPaintView* view) override
    {
        if (CChildFrame* child = ChildOf(view))
            child->OnUpdateFrameTitle();
    }
    bool IsChildFrameMaximized(CPaintView* view) const override
    {
        CChildFrame* child = ChildOf(view);
        // Minimized counts as well, because the view skips refitting its frame on a true answer.
        return child && (child->isMaximized() || child->isMinimized());
    }
};

} // namespace

ViewShellHooks& MainFrameHooks()
{
    static MainFrameViewHooks hooks;
    return hooks;
}
