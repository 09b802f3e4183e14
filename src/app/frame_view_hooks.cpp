#include "app/frame_view_hooks.h"

#include <QLabel>
#include <QMdiArea>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "view/paint_view.h"

CChildFrame* CFrameViewHooks::FrameOf(CPaintView* view) const
{
    if (!view || !m_pFrame->MdiArea())
        return nullptr;
    for (QMdiSubWindow* w : m_pFrame->MdiArea()->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetActiveView() == view)
            return c;
    return nullptr;
}

void CFrameViewHooks::ShowOptionPanel(OptionPanel) { m_pFrame->m_wndOptionBar.ShowEmptyOptions(); }

bool CFrameViewHooks::IsBrushBoxVisible() const { return m_pFrame->m_wndBrushBox.isVisible(); }

void CFrameViewHooks::ShowBrushBox(bool show) { m_pFrame->ShowControlBar(&m_pFrame->m_wndBrushBox, show, FALSE); }

void CFrameViewHooks::SetStatusText(int pane, const std::string& text)
{
    QLabel* label = pane == 1 ? m_pFrame->m_pPanePosition : pane == 2 ? m_pFrame->m_pPaneZoom : m_pFrame->m_pPaneFile;
    if (label)
        label->setText(QString::fromStdString(text));
}

void CFrameViewHooks::RedrawTopRuler(CPaintView* view)
{
    if (CChildFrame* c = FrameOf(view); c && c->m_pRulerTop)
        c->m_pRulerTop->update();
}

void CFrameViewHooks::RedrawLeftRuler(CPaintView* view)
{
    if (CChildFrame* c = FrameOf(view); c && c->m_pRulerLeft)
        c->m_pRulerLeft->update();
}

void CFrameViewHooks::UpdateFrameTitle(CPaintView* view)
{
    if (CChildFrame* c = FrameOf(view))
        c->OnUpdateFrameTitle();
}

bool CFrameViewHooks::IsChildFrameMaximized(CPaintView* view) const
{
    CChildFrame* c = FrameOf(view);
    return c && c->isMaximized();
}
