/*
 * Carries requests from views and option panels to the frame's windows and reads back what they
 * ask about. Requests that concern one document window go through FrameOf to the child frame
 * holding the view; others act on the active view or on the frame's own bars. Where a window may
 * be missing, the call does nothing, or answers false or with a fallback size. The two sizing
 * calls resize the child frame and lay it out at once, so that the viewport can be measured right
 * after.
 */
#include "app/frame_view_hooks.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QMdiArea>

#include "app/child_frame.h"
#include "app/frame_fit.h"
#include "app/main_frame.h"
#include "controls/gradient_option_panel.h"
#include "controls/option_panel.h"
#include "controls/paint_option_panels.h"
#include "controls/tool_option_panels.h"
#include "controls/transparent_dialog_bar.h"
#include "controls/view_option_panels.h"
#include "image/paint_image.h"
#include "platform/message_sink.h"
#include "view/paint_view.h"
#include "view/ruler_bar.h"
#include "app/paint_app.h"

namespace {
// Lays the child frame out now, so its view's viewport has its new size
// before the view measures its scroll range.
void LayOutNow(QWidget* frame)
{
    // Layout requests wait in the event queue. Sending them now and then activating the layout
    // settles the geometry before this returns.
    QCoreApplication::sendPostedEvents(frame, QEvent::LayoutRequest);
    if (frame->layout())
        frame->layout()->activate();
}
} // namespace

// Searches the MDI subwindows for the child frame whose active view is this one. The result is
// null for a null view, without an MDI area, or when no frame matches, so callers have to test it.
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
    CTransparentDialogBar& bar = m_pFrame->m_wndOptionBar;
    using P = OptionPanel;
    switch (panel) {
    case P::RectSelect: bar.ShowRectSelectOptions(); break;
    case P::EllipseSelect: bar.ShowEllipseSelectOptions(); break;
    case P::Lasso: bar.ShowLassoOptions(); break;
    case P::PolygonSelect: bar.ShowPolygonSelectOptions(); break;
    case P::MagicWand: bar.ShowMagicWandOptions(); break;
    case P::Move: bar.ShowMoveOptions(); break;
    case P::Crop: bar.ShowCropOptions(); break;
    case P::View: bar.ShowViewOptions(); break;
    case P::Zoom: bar.ShowZoomOptions(); break;
    case P::Empty: bar.ShowEmptyOptions(); break;
    case P::Pencil: bar.ShowPencilOptions(); break;
    case P::PaintBrush: bar.ShowPaintBrushOptions(); break;
    case P::Eraser: bar.ShowEraserOptions(); break;
    case P::AirBrush: bar.ShowAirBrushOptions(); break;
    case P::Stamp: bar.ShowStampOptions(); break;
    case P::Tube: bar.ShowTubeOptions(); break;
    case P::Gradient: bar.ShowGradientOptions(); break;
    case P::Bucket: bar.ShowBucketOptions(); break;
    case P::Convolve: bar.ShowConvolveOptions(); break;
    case P::Smudge: bar.ShowSmudgeOptions(); break;
    case P::Dodge: bar.ShowDodgeOptions(); break;
    case P::ArtBrush: bar.ShowArtBrushOptions(); break;
    // Leaves the bar showing what it shows now, unlike Empty, which brings up a panel of its own.
    case P::None: break;
    }
}

void CFrameViewHooks::SetPanelPicture(OptionPanel panel, int bitmapId)
{
    CTransparentDialogBar& bar = m_pFrame->m_wndOptionBar;
    COptionPanel* target = nullptr;
    using P = OptionPanel;
    switch (panel) {
    // The five selection tools share one panel, so a picture set for one of them replaces that of
    // the others.
    case P::RectSelect:
    case P::EllipseSelect:
    case P::Lasso:
    case P::PolygonSelect:
    case P::MagicWand: target = bar.m_pFloaterOpt; break;
    case P::AirBrush: target = bar.m_pAirBrushOpt; break;
    case P::Convolve: target = bar.m_pConvolveOpt; break;
    case P::Dodge: target = bar.m_pDodgeOpt; break;
    case P::Empty: target = bar.m_pEmptyOpt; break;
    // A panel without a case here is not looked up: the picture goes to whichever panel is visible
    // at that moment.
    default: target = bar.VisiblePanel(); break;
    }
    if (target)
        target->SetIconBitmap(UINT(bitmapId));
}

void CFrameViewHooks::SetArtPanelTexts(const std::string& name, const std::string* caption, bool captionShown)
{
    if (CDlgArtBrushOpt* art = m_pFrame->m_wndOptionBar.m_pArtBrushOpt) {
        // A null caption has to reach the panel as null and not as an empty string, so the pointer
        // is chosen by the argument and not by the text in c.
        const QString c = caption ? QString::fromStdString(*caption) : QString();
        art->SetEffectTexts(QString::fromStdString(name), caption ? &c : nullptr, captionShown);
    }
}

void CFrameViewHooks::SetZoomListText(const std::string& text)
{
    m_pFrame->m_wndOptionBar.SetZoomListText(QString::fromStdString(text));
}

bool CFrameViewHooks::IsBrushBoxVisible() const { return m_pFrame->m_wndBrushBox.isVisible(); }

void CFrameViewHooks::ShowBrushBox(bool show) { m_pFrame->ShowControlBar(&m_pFrame->m_wndBrushBox, show, FALSE); }

void CFrameViewHooks::ShowBrushPage(BrushPage page) { m_pFrame->m_wndBrushBox.ShowLibraryPage(page == BrushPage::Library); }

void CFrameViewHooks::EditGradient()
{
    if (m_pFrame->m_wndOptionBar.m_pGradientOpt)
        m_pFrame->m_wndOptionBar.m_pGradientOpt->EditCurrentGradient();
}

void CFrameViewHooks::SetStatusText(int pane, const std::string& text)
{
    if (pane == 0) { // the message pane
        if (m_pFrame->m_pStatusBar)
            m_pFrame->m_pStatusBar->showMessage(QString::fromStdString(text));
        // Pane 0 has no label of its own; its text goes through the status bar's showMessage, so
        // the label code below must not run for it.
        return;
    }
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

void CFrameViewHooks::TrackRulerCursor(CPaintView* view, CPoint client)
{
    // The markers follow the mouse also while the rulers are hidden.
    if (CChildFrame* c = FrameOf(view))
        for (QWidget* w : {c->m_pRulerTop, c->m_pRulerLeft})
            if (auto* r = qobject_cast<CRulerBar*>(w))
                r->TrackCursor(client.x, client.y);
}

bool CFrameViewHooks::GetGuideColor(CPaintView* view, COLORREF* color) const
{
    // The colour is read from the top ruler alone. Without a frame or ruler the answer is false
    // and *color keeps its old value.
    CChildFrame* c = FrameOf(view);
    auto* r = c ? qobject_cast<CRulerBar*>(c->m_pRulerTop) : nullptr;
    if (!r)
        return false;
    *color = r->m_crGuide;
    return true;
}

void CFrameViewHooks::StartImageDrag(CPaintView* view)
{
    if (view)
        view->StartImageDrag();
}

void CFrameViewHooks::SetInternalClip(const Bitmap& bmp, const BYTE* mask, int bits, int mode)
{
    m_pFrame->SetClipContent(bmp, mask, bits, mode);
}

bool CFrameViewHooks::GetInternalClip(const Bitmap** bmp, const BYTE** mask) const
{
    // On false neither output is written. On true the caller gets the address of the frame's own
    // bitmap and its mask pointer, not copies.
    if (!m_pFrame->m_bClipFull)
        return false;
    *bmp = &m_pFrame->m_bmpClip;
    *mask = m_pFrame->m_pClipMask;
    return true;
}

void CFrameViewHooks::SetNewImageProposal(int width, int height, int kind)
{
    theApp.m_settings.m_nImageWidth = width;
    theApp.m_settings.m_nImageHeight = height;
    theApp.m_settings.m_nImageKind = kind;
}

void CFrameViewHooks::UpdateFrameTitle(CPaintView* view)
{
    if (CChildFrame* c = FrameOf(view))
        c->OnUpdateFrameTitle();
}

bool CFrameViewHooks::IsResizeFrameChecked() const
{
    // The answer is also false while there is no zoom panel.
    const CDlgZoomOpt* zoom = m_pFrame->m_wndOptionBar.m_pZoomOpt;
    return zoom && zoom->m_nResizeWindow == 1;
}

void CFrameViewHooks::EnableResizeFrameBox(bool enable)
{
    if (CDlgZoomOpt* zoom = m_pFrame->m_wndOptionBar.m_pZoomOpt)
        zoom->EnableResizeBox(enable);
}

bool CFrameViewHooks::IsChildFrameMaximized(CPaintView* view) const
{
    CChildFrame* c = FrameOf(view);
    return c && c->isMaximized();
}

bool CFrameViewHooks::GetFreeArea(CPaintView*, int* right, int* bottom) const
{
    // The docked panels already take their room from the MDI area: what is
    // left of it is the free area, in its own coordinates.
    QMdiArea* mdi = m_pFrame->MdiArea();
    if (!mdi)
        return false;
    *right = mdi->viewport()->width();
    *bottom = mdi->viewport()->height();
    return true;
}

CSize CFrameViewHooks::FitChildFrame(CPaintView* view, CSize zoomedSize)
{
    CChildFrame* c = FrameOf(view);
    // A maximized or minimized frame does not follow its image: it stays as it is and the wanted
    // size goes back unchanged.
    if (!c || c->isMaximized() || c->isMinimized())
        return zoomedSize;
    int right = 0, bottom = 0;
    if (!GetFreeArea(view, &right, &bottom))
        return zoomedSize;
    // This is the viewport as it would be without scroll bars, so bars that show now are not
    // counted as decoration. Example: a frame 420 wide with an inner width of 400 has a decoration
    // of 20, and an image zoomed to 600 makes it 620 wide if there is room.
    const QSize inner = view->maximumViewportSize();
    const CSize decoration(c->width() - inner.width(), c->height() - inner.height());
    const CSize size = FitFrameSize(zoomedSize, decoration, CPoint(c->x(), c->y()), CSize(right, bottom));
    c->resize(size.cx, size.cy);
    LayOutNow(c);
    // The outer size of the frame, decoration included.
    return size;
}

CSize CFrameViewHooks::PlaceFrameForFit(CPaintView* view)
{
    CChildFrame* c = FrameOf(view);
    int right = 0, bottom = 0;
    // Without a frame or an MDI area nothing is moved, and the caller gets a default size.
    if (!c || !GetFreeArea(view, &right, &bottom))
        return {};
    // A maximized frame keeps its place and only its viewport is measured below. A minimized one
    // is restored first, so that the new geometry applies to the normal window.
    if (!c->isMaximized()) {
        if (c->isMinimized())
            c->showNormal();
        const CRect r = FitOnScreenRect(CSize(right, bottom));
        c->setGeometry(r.left, r.top, r.Width(), r.Height());
        LayOutNow(c);
    }
    // The view fits the image into (frame - 16) x (frame - 32): hand it the
    // size whose inner part is the viewport the frame now has.
    const QSize inner = view->maximumViewportSize();
    // Example: a viewport of 484 x 368 is handed over as 500 x 400, and the view's own subtraction
    // brings it back to 484 x 368.
    return CSize(inner.width() + 16, inner.height() + 32);
}

bool CFrameViewHooks::HasActiveView() const { return m_pFrame->GetActiveView() != nullptr; }

void CFrameViewHooks::ZoomActualSize()
{
    if (CPaintView* v = m_pFrame->GetActiveView())
        v->OnZoomActualSize();
}

void CFrameViewHooks::ZoomToFit()
{
    if (CPaintView* v = m_pFrame->GetActiveView())
        v->OnZoomToFit();
}

void CFrameViewHooks::SetZoom(float zoom, bool refreshRulers)
{
    if (CPaintView* v = m_pFrame->GetActiveView()) {
        // The zoom comes first, so that the rulers are refreshed for the new scale.
        v->SetZoom(zoom);
        if (refreshRulers)
            v->RefreshRulers();
    }
}

void CFrameViewHooks::CropImage()
{
    CPaintView* v = m_pFrame->GetActiveView();
    CPaintImage* image = v ? v->GetViewImage() : nullptr;
    if (!image)
        return;
    // Noted before the crop, because afterwards it is the only way to tell whether the size
    // changed. The frame shrinks only then; a crop that fails or keeps the size leaves the window
    // alone.
    const CSize before(image->m_nWidth, image->m_nHeight);
    // A frame still pending after a failed crop means memory ran out.
    if (!image->ApplyCrop() && image->m_bCropPending)
        ReportOutOfMemory(*v, true);
    if (CSize(image->m_nWidth, image->m_nHeight) != before)
        v->ShrinkFrameToImage();
    // The crop overlay is cleared and the view redrawn whether or not the crop succeeded.
    v->Overlay().Clear(OverlayKey::kCrop);
    v->Invalidate();
}

void CFrameViewHooks::FocusActiveView()
{
    // With no view active the MDI area takes the focus, so that it still leaves the panel that had
    // it.
    if (CPaintView* v = m_pFrame->GetActiveView())
        v->setFocus(Qt::OtherFocusReason);
    else if (QMdiArea* area = m_pFrame->MdiArea())
        area->setFocus(Qt::OtherFocusReason);
}

void CFrameViewHooks::RecompositeSelection(int opacityPercent)
{
    CPaintView* v = m_pFrame->GetActiveView();
    CPaintImage* image = v ? v->GetViewImage() : nullptr;
    if (!image)
        return;
    const CRect& r = image->m_rcFloat;
    // Composites the floating selection over its present rectangle with the given opacity. The
    // view is redrawn only when that reports success.
    if (image->CompositeSelection(r.left, r.top, r.Width(), r.Height(), opacityPercent))
        v->Invalidate();
}
