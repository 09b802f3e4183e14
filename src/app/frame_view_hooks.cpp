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

void CFrameViewHooks::ShowOptionPanel(OptionPanel panel)
{
    // Until the option panels land the bar names the tool family.
    static const char* const names[] = {
        "", "사각형 선택 도구", "타원형 선택 도구", "임의 선택 도구", "다각형 선택 도구", "마술봉 선택 도구",
        "이동 도구", "이미지 자르기 도구", "화면 이동 도구", "확대/축소 도구", "", "연필 도구", "브러시 도구",
        "지우개 도구", "에어 브러시 도구", "도장 도구", "사진 브러시 도구", "그레디언트 도구", "뺑기통 도구",
        "흐리게 / 선명하게", "문지르기", "밝게 / 진하게", "효과 브러시"};
    const auto i = static_cast<std::size_t>(panel);
    m_pFrame->m_wndOptionBar.SetToolText(QString::fromUtf8(i < std::size(names) ? names[i] : ""));
    m_pFrame->m_wndOptionBar.ShowEmptyOptions();
}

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
