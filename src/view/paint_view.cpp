#include "view/paint_view.h"

#include <new>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>

#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/bitmap_qt.h"
#include "platform/input_qt.h"
#include "platform/message_sink.h"
#include "platform/printer_qt.h"
#include "platform/string_table.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/overlay_painter.h"
#include "view/selection_marquee.h"
#include "tools/tool_options.h"
#include "tools/transform_tools.h"
#include "tools/tool_commands.h"
#include "view/tool_cursors.h"
#include "view/view_shell_hooks.h"
#include "view/zoom_math.h"

namespace {

CPaintView* s_pActiveView = nullptr;

ViewShellHooks& Hooks() { return CurrentViewShellHooks(); }

// Qt event handlers must not let an exception out.
template <class F>
void Guarded(F&& f)
{
    // What reaches the user is the program's own Korean text, never the
    // library's English what().
    try {
        f();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(false); // where it gave up is not known here
    } catch (...) {
        AfxMessageBox("알 수 없는 오류가 발생했습니다.", MB_ICONERROR);
    }
}

const QColor kBackground(192, 192, 192);

} // namespace

// ------------------------------------------------------------------ shell hooks

namespace {
ViewShellHooks s_defaultHooks; // a view on its own: nothing around it to tell
ViewShellHooks* s_hooks = nullptr;
} // namespace

void SetViewShellHooks(ViewShellHooks* hooks) { s_hooks = hooks; }
ViewShellHooks& CurrentViewShellHooks() { return s_hooks ? *s_hooks : s_defaultHooks; }

// ------------------------------------------------------------------ construction

CPaintView::CPaintView(CViewDocument* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDoc(doc), m_pMarquee(std::make_unique<CSelectionMarquee>(this, 100))
{
    if (doc) {
        if (CPaintImage* image = doc->GetImage())
            image->AddObserver(this);
        connect(doc, &CViewDocument::viewsNeedUpdate, this, [this](QObject* sender, long hint) {
            Guarded([&] { OnUpdate(sender, hint); });
        });
    }
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Tracking figures change nothing under them: no marquee restart.
    m_overlay.onChanged = [this](const CRect& r) { viewport()->update(ToQRect(r)); };
    UpdateScrollSizes();
}

CPaintView::~CPaintView()
{
    if (m_bCapture && m_pDoc && m_pDoc->GetImage())
        EndPressForClose();
    if (s_pActiveView == this)
        s_pActiveView = nullptr;
    if (CPaintImage* image = GetViewImage())
        image->RemoveObserver(this);
    m_overlay.onChanged = nullptr;
    while (m_nWaitCursor > 0)
        EndWaitCursor();
}

CPaintView* CPaintView::GetActiveView() { return s_pActiveView; }

// ------------------------------------------------------------------ ToolHost

CPaintImage* CPaintView::GetViewImage() const
{
    // A document that is gone has no image either.
    return m_pDoc ? m_pDoc->GetImage() : nullptr;
}

bool CPaintView::HasPixels(const CPaintImage* image)
{
    return image && image->m_bmpDisplay.IsAllocated();
}

void CPaintView::ReportRefused(const UndoStep* newestBefore) const
{
    const CPaintImage* image = GetViewImage();
    ReportOutOfMemory(!image || NewestUndoStep(*image) == newestBefore);
}

CPoint CPaintView::GetImageOrigin() const
{
    const CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return {0, 0};
    return zoom_math::ImageOrigin(image->m_bmpDisplay.GetWidth(), image->m_bmpDisplay.GetHeight(), m_fZoom,
                                  viewport()->width(), viewport()->height());
}

CPoint CPaintView::ClientToImage(CPoint p) const
{
    return zoom_math::ClientToImage(p, GetScrollPosition(), GetImageOrigin(), m_fZoom);
}

CPoint CPaintView::ImageToClient(CPoint p) const
{
    return zoom_math::ImageToClient(p, GetScrollPosition(), GetImageOrigin(), m_fZoom);
}

CRect CPaintView::ClientRectToImage(const CRect& r) const
{
    return CRect(ClientToImage(r.TopLeft()), ClientToImage(r.BottomRight()));
}

CRect CPaintView::ImageRectToClient(const CRect& r) const
{
    return CRect(ImageToClient(r.TopLeft()), ImageToClient(r.BottomRight()));
}

CRect CPaintView::GetClientRect() const { return CRect(0, 0, viewport()->width(), viewport()->height()); }

CPoint CPaintView::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CPaintView::ScrollToPosition(CPoint p)
{
    horizontalScrollBar()->setValue(p.x);
    verticalScrollBar()->setValue(p.y);
}

void CPaintView::SetToolCursor(int cursorId)
{
    m_nCursorId = cursorId;
    if (cursorId == 0)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(ToolCursor(cursorId));
}

void CPaintView::BeginWaitCursor()
{
    ++m_nWaitCursor;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CPaintView::EndWaitCursor()
{
    if (m_nWaitCursor <= 0)
        return;
    --m_nWaitCursor;
    QApplication::restoreOverrideCursor();
}

void CPaintView::SetTimer(UINT id, UINT milliseconds)
{
    KillTimer(id); // the same id again replaces the timer
    const int qtId = startTimer(int(std::max<UINT>(milliseconds, 1)));
    if (qtId == 0)
        return;
    m_timerIds[qtId] = id;
    m_qtTimers[id] = qtId;
}

void CPaintView::KillTimer(UINT id)
{
    auto it = m_qtTimers.find(id);
    if (it == m_qtTimers.end())
        return;
    killTimer(it->second);
    m_timerIds.erase(it->second);
    m_qtTimers.erase(it);
}

void CPaintView::ContentChanged()
{
    m_bRestartMarquee = true;
    m_stripsUnder = QRegion(); // the picture under the strips is painted afresh
}

void CPaintView::Invalidate()
{
    ContentChanged();
    viewport()->update();
}

void CPaintView::InvalidateRect(const CRect& r)
{
    ContentChanged();
    viewport()->update(ToQRect(r));
}

void CPaintView::RepaintNow(const CRect& r)
{
    ContentChanged();
    // A dab shows at once when zoomed in; below 100 % many dabs share a pixel, so batch them.
    if (m_fZoom >= 1.0f)
        viewport()->repaint(ToQRect(r));
    else
        viewport()->update(ToQRect(r));
}

void CPaintView::RepaintMarquee(const QRegion& strips)
{
    // At once, from the tick: a posted update would turn the event loop
    // once more each tick for nothing else.
    viewport()->repaint(strips);
}

void CPaintView::SuspendMarquee() { m_pMarquee->Suspend(); }

std::vector<OutlineSegment> CPaintView::GetMarqueeOutline() const { return m_pMarquee->Segments(); }

void CPaintView::ResumeMarquee()
{
    m_pMarquee->Resume();
    Invalidate();
}

int CPaintView::MessageBox(const std::string& text, UINT type)
{
    // A tool's own message lets go of the mouse first: the button comes up
    // in the box, and the box must not end the press under the tool's feet.
    if (m_bCapture)
        ReleaseCapture();
    return AfxMessageBox(text, type);
}

void CPaintView::ShowMessageAfterPaint(const std::string& text)
{
    m_messagesAfterPaint.push_back(text);
    if (m_messagesAfterPaint.size() > 1)
        return; // the queued call shows this one too
    QTimer::singleShot(0, this, [this] {
        // A box's own event loop may paint and queue more: take one at a time.
        const QPointer<CPaintView> self(this);
        while (self && !m_messagesAfterPaint.empty()) {
            const std::string next = m_messagesAfterPaint.front();
            m_messagesAfterPaint.erase(m_messagesAfterPaint.begin());
            MessageBox(next, MB_OK);
        }
    });
}

void CPaintView::SetStatusMessage(const std::string& text) { Hooks().SetStatusText(0, text); }

// ------------------------------------------------------------------ image observer

void CPaintView::OnImageResized(int, int)
{
    m_bResizedSinceRecord = true;
    UpdateScrollSizes();
    // The caption shows the size: resize, canvas, turns, crop and their undo.
    Hooks().UpdateFrameTitle(this);
    Invalidate();
}

void CPaintView::OnHistoryIndexChanged(int)
{
    // The caption shows the colour mode, which a step of the history may bring back.
    Hooks().UpdateFrameTitle(this);
    // No row was appended: a step back or forth (Undo, Redo, the History
    // panel). One that brought another size back refits the window.
    if (m_bResizedSinceRecord) {
        m_bResizedSinceRecord = false;
        ShrinkFrameToImage();
    }
}

void CPaintView::OnHistoryRowAppended(int)
{
    // A command records its step before it changes the size; it refits itself.
    m_bResizedSinceRecord = false;
}

void CPaintView::OnAreaChanged(const CRect& rcImage)
{
    CRect r = ImageRectToClient(rcImage);
    r.InflateRect(int(m_fZoom) + 1, int(m_fZoom) + 1); // partly covered screen pixels at either end
    InvalidateRect(r);
}

// ------------------------------------------------------------------ commands

bool CPaintView::HasCommandHandler(UINT id) const
{
    switch (id) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_VIEW_ZOOMIN:
    case ID_VIEW_ZOOMOUT:
    case ID_VIEW_ZOOM_FIT:
    case ID_VIEW_ACTUAL_SIZE:
    case ID_TOOL_SPONGE:
    case ID_INDICATOR_FILENAME:
        return true;
    default:
        return FindToolCommand(id) != nullptr || HasImageCommandHandler(id) || HasEditCommandHandler(id) ||
               HasSelectionCommandHandler(id);
    }
}

bool CPaintView::OnCommand(UINT id)
{
    bool handled = true;
    Guarded([&] {
        switch (id) {
        case ID_EDIT_UNDO: OnEditUndo(); break;
        case ID_EDIT_REDO: OnEditRedo(); break;
        case ID_FILE_PRINT: OnFilePrint(); break;
        case ID_FILE_PRINT_DIRECT: PrintImage(AppPrinter()); break;
        case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); break;
        case ID_VIEW_ZOOMIN: OnZoomIn(); break;
        case ID_VIEW_ZOOMOUT: OnZoomOut(); break;
        case ID_VIEW_ZOOM_FIT: OnZoomToFit(); break;
        case ID_VIEW_ACTUAL_SIZE: OnZoomActualSize(); break;
        default: handled = OnImageCommand(id) || OnEditCommand(id) || OnSelectionCommand(id) || OnSelectTool(id); break;
        }
    });
    CheckImageAfterCommand();
    return handled;
}

// ------------------------------------------------------------------ the rules after every command

void CPaintView::CheckImageAfterCommand() const
{
    // A press under way is a step not yet ended: its end checks.
    if (!m_bCapture)
        CheckImageRules(GetViewImage());
}

bool CPaintView::OnUpdateCommandUI(CCmdUI& cmdUI)
{
    switch (cmdUI.m_nID) {
    case ID_INDICATOR_FILENAME:
        // Without an image the pane keeps its text.
        if (GetViewImage())
            cmdUI.SetText(GetFileNameText());
        return true;
    case ID_EDIT_UNDO: cmdUI.Enable(CanUndo()); return true;
    case ID_EDIT_REDO: cmdUI.Enable(CanRedo()); return true;
    case ID_VIEW_ZOOMIN:
    case ID_VIEW_ZOOMOUT:
    case ID_VIEW_ZOOM_FIT:
    case ID_VIEW_ACTUAL_SIZE:
        cmdUI.Enable(HasPixels(GetViewImage()));
        return true;
    default:
        return OnUpdateImageCommand(cmdUI) || OnUpdateEditCommand(cmdUI) || OnUpdateSelectionCommand(cmdUI) ||
               HasCommandHandler(cmdUI.m_nID);
    }
}

// ------------------------------------------------------------------ activation and update

void CPaintView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0);
    UpdateScrollSizes();
}

void CPaintView::OnActivateView(bool activate)
{
    if (activate) {
        s_pActiveView = this;
        CPaintImage* image = GetViewImage();
        if (!image)
            return;
        image->AddObserver(this);
        ShowImageColors(image);
    } else {
        if (s_pActiveView == this)
            s_pActiveView = nullptr;
        ShowImageColors(nullptr);
    }
}

CSize CPaintView::GetTotalSize() const
{
    const CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return {0, 0};
    return {int(float(image->m_bmpDisplay.GetWidth()) * m_fZoom), int(float(image->m_bmpDisplay.GetHeight()) * m_fZoom)};
}

void CPaintView::UpdateScrollSizes()
{
    if (!HasPixels(GetViewImage()))
        return;
    m_sizeTotal = GetTotalSize();
    int vw = viewport()->width(), vh = viewport()->height();
    // Scroll bars shown for a larger image must not keep themselves up once
    // the image fits the view without them.
    const QSize most = maximumViewportSize();
    if (m_sizeTotal.cx <= most.width() && m_sizeTotal.cy <= most.height()) {
        vw = most.width();
        vh = most.height();
    }
    horizontalScrollBar()->setRange(0, std::max(0, m_sizeTotal.cx - vw));
    horizontalScrollBar()->setPageStep(std::max(1, vw));
    horizontalScrollBar()->setSingleStep(std::max(1, vw / 10));
    verticalScrollBar()->setRange(0, std::max(0, m_sizeTotal.cy - vh));
    verticalScrollBar()->setPageStep(std::max(1, vh));
    verticalScrollBar()->setSingleStep(std::max(1, vh / 10));
}

void CPaintView::ShrinkFrameToImage()
{
    if (!HasPixels(GetViewImage()) || Hooks().IsChildFrameMaximized(this))
        return;
    UpdateScrollSizes();
    const CSize total = m_sizeTotal;
    // The viewport as it would be without scroll bars.
    const QSize most = maximumViewportSize();
    int w = std::min(most.width(), int(total.cx));
    int h = std::min(most.height(), int(total.cy));
    // A side that still scrolls keeps room for its bar across the other.
    const int barW = verticalScrollBar()->sizeHint().width();
    const int barH = horizontalScrollBar()->sizeHint().height();
    if (total.cx > w && h == total.cy)
        h = std::min(most.height(), int(total.cy) + barH);
    if (total.cy > h && w == total.cx)
        w = std::min(most.width(), int(total.cx) + barW);
    if (w == most.width() && h == most.height())
        return;
    m_sizeFrame = Hooks().FitChildFrame(this, CSize(w, h));
    UpdateScrollSizes();
}

void CPaintView::OnUpdate(QObject*, long)
{
    // A creator may have replaced the document's image.
    if (CPaintImage* image = GetViewImage())
        image->AddObserver(this);
    Hooks().GetFreeArea(this, &m_nFreeRight, &m_nFreeBottom);
    // The hint received plays no part: the resize box decides the frame fit.
    if (Hooks().IsResizeFrameChecked() && HasPixels(GetViewImage())) {
        const CPoint oldPos = GetScrollPosition();
        const CSize oldTotal = m_sizeTotal;
        UpdateScrollSizes();
        if (oldTotal.cx != 0 && oldTotal.cy != 0) {
            horizontalScrollBar()->setValue(zoom_math::ScaleScrollPos(m_sizeTotal.cx, oldPos.x, oldTotal.cx));
            verticalScrollBar()->setValue(zoom_math::ScaleScrollPos(m_sizeTotal.cy, oldPos.y, oldTotal.cy));
        }
        if (!Hooks().IsChildFrameMaximized(this))
            m_sizeFrame = Hooks().FitChildFrame(this, m_sizeTotal);
    }
    UpdateScrollSizes();
    Hooks().UpdateFrameTitle(this);
    Invalidate();
}

void CPaintView::OnIdleUpdateCmdUI()
{
    // The frame fit never runs on a maximized child: its box is off meanwhile.
    Hooks().EnableResizeFrameBox(!Hooks().IsChildFrameMaximized(this));
}

std::string CPaintView::GetFileNameText() const
{
    const CPaintImage* image = GetViewImage();
    if (!image)
        return {};
    std::string name = m_pDoc ? m_pDoc->GetDocumentPath() : std::string();
    if (name.empty())
        name = image->m_bmpDisplay.GetFileName();
    name = UserPathDisplay(UserPathFromBytes(name)).toStdString(); // the path's bytes as text
    if (name.size() > 255)
        name.resize(255);
    return name;
}

// ------------------------------------------------------------------ zoom

static void UpdateViews(CPaintView* view)
{
    if (CViewDocument* doc = view->GetDocument())
        doc->UpdateAllViews(nullptr, HINT_ZOOM);
    else
        view->OnUpdate(nullptr, HINT_ZOOM);
}

void CPaintView::SetZoom(float zoom)
{
    m_fZoom = zoom > 0.0f ? zoom : zoom_math::kMinZoom;
    UpdateViews(this);
}

void CPaintView::SetZoomAndCenter(float zoom)
{
    m_fZoom = zoom > 0.0f ? zoom : zoom_math::kMinZoom;
    UpdateViews(this);
    if (const CPaintImage* image = GetViewImage(); HasPixels(image)) {
        const int r = viewport()->width(), b = viewport()->height();
        ScrollToPosition({int(float(image->m_bmpDisplay.GetWidth()) * m_fZoom / 2) - r / 2,
                          int(float(image->m_bmpDisplay.GetHeight()) * m_fZoom / 2) - b / 2});
    }
    RefreshRulers();
    UpdateZoomText(m_fZoom);
}

void CPaintView::OnZoomIn() { SetZoomAndCenter(zoom_math::ZoomIn(m_fZoom)); }

void CPaintView::OnZoomOut() { SetZoomAndCenter(zoom_math::ZoomOut(m_fZoom)); }

void CPaintView::OnZoomActualSize()
{
    m_fZoom = 1.0f;
    UpdateViews(this);
    UpdateZoomText(1.0f);
}

void CPaintView::OnZoomToFit()
{
    const CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    const int w = image->m_bmpDisplay.GetWidth(), h = image->m_bmpDisplay.GetHeight();
    CSize frame = Hooks().PlaceFrameForFit(this);
    if (frame.cx <= 0 || frame.cy <= 0) // no frame to place: fit the view as it stands
        frame = CSize(viewport()->width() + 16, viewport()->height() + 32);
    const float zoom = w >= h ? float(frame.cx - 16) / float(w) : float(frame.cy - 32) / float(h);
    SetZoomAndCenter(zoom_math::ClampFitZoom(zoom));
}

void CPaintView::ZoomAtPoint(BOOL zoomIn, int x, int y)
{
    const CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return;
    const CPoint p = ClientToImage({x, y});
    m_fZoom = zoom_math::ZoomAtPointStep(zoomIn != FALSE, m_fZoom);
    UpdateViews(this);
    const bool fitFrame = Hooks().IsResizeFrameChecked() && !Hooks().IsChildFrameMaximized(this);
    ScrollToPosition(zoom_math::ZoomAtPointScroll(zoomIn != FALSE, p, image->m_bmpDisplay.GetWidth(),
                                                  image->m_bmpDisplay.GetHeight(), viewport()->width(),
                                                  viewport()->height(), m_fZoom, fitFrame, m_sizeFrame));
    RefreshRulers();
    UpdateZoomText(m_fZoom);
}

void CPaintView::UpdateZoomText(float zoom)
{
    const std::string text = zoom_math::ZoomText(zoom);
    Hooks().SetZoomListText(text);
    Hooks().SetStatusText(2, text);
    emit zoomChanged(zoom);
}

// ------------------------------------------------------------------ rulers and guides

void CPaintView::RedrawTopRuler() { Hooks().RedrawTopRuler(this); }
void CPaintView::RedrawLeftRuler() { Hooks().RedrawLeftRuler(this); }

void CPaintView::RefreshRulers()
{
    RedrawLeftRuler();
    RedrawTopRuler();
}

void CPaintView::DrawGuides()
{
    Hooks().DrawGuides(this);
    viewport()->update();
}

// ------------------------------------------------------------------ undo and redo

bool CPaintView::CanUndo() const
{
    const CPaintImage* image = GetViewImage();
    return image && image->m_undoList.size() > 1; // the first step is never undone
}

bool CPaintView::CanRedo() const
{
    const CPaintImage* image = GetViewImage();
    return image && !image->m_redoList.empty();
}

void CPaintView::OnEditUndo()
{
    if (!CanUndo())
        return;
    if (!UndoLastStep(GetViewImage())) {
        // Nothing changed and the step is kept, to be tried again.
        ReportOutOfMemory(true);
        return;
    }
    UpdateScrollSizes(); // a step may restore another size
    Invalidate();
}

void CPaintView::OnEditRedo()
{
    if (!CanRedo())
        return;
    if (!RedoLastStep(GetViewImage())) {
        ReportOutOfMemory(true);
        return;
    }
    UpdateScrollSizes();
    Invalidate();
}

// ------------------------------------------------------------------ printing

bool CPaintView::PrintImage(QPrinter& printer)
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return false;
    const Bitmap& bmp = image->m_bmpDisplay;
    const QImage src = BitmapImageView(bmp);
    if (src.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The image's own size on paper (its resolution), shrunk to the page when larger.
    const double dpi = printer.resolution();
    const double xRes = bmp.GetXResolution() > 0 ? bmp.GetXResolution() : 96;
    const double yRes = bmp.GetYResolution() > 0 ? bmp.GetYResolution() : 96;
    double tw = bmp.GetWidth() * dpi / xRes, th = bmp.GetHeight() * dpi / yRes;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = std::min({1.0, page.width() / tw, page.height() / th});
    tw *= scale;
    th *= scale;
    painter.drawImage(QRectF(0, 0, tw, th), src);
    painter.end();
    return true;
}

void CPaintView::OnFilePrint()
{
    // The printer and page the user set up, not a fresh default one.
    QPrinter& printer = AppPrinter();
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintImage(printer); // on the printer the user chose
}

void CPaintView::OnFilePrintPreview()
{
    QPrintPreviewDialog dialog(&AppPrinter(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        Guarded([&] { PrintImage(*p); });
    });
    dialog.exec();
}

// ------------------------------------------------------------------ painting

void CPaintView::PaintImage(QPainter& painter, const QRect& dirty)
{
    CPaintImage* image = GetViewImage();
    if (!HasPixels(image) || image->m_bmpDisplay.GetBitsPerPixel() != 24)
        return;
    Bitmap& bmp = image->m_bmpDisplay;
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    const double z = m_fZoom;
    const CPoint origin = GetImageOrigin();
    const CPoint scroll = GetScrollPosition();
    const int x0 = origin.x - scroll.x, y0 = origin.y - scroll.y;
    const QRect dest(x0, y0, int(float(w) * m_fZoom), int(float(h) * m_fZoom));
    const QRect visible = dest.intersected(dirty);
    if (visible.isEmpty())
        return;
    // Only the image pixels under the visible part are wrapped: the cost follows the window.
    const int sx0 = std::clamp(int((visible.left() - x0) / z), 0, w - 1);
    const int sy0 = std::clamp(int((visible.top() - y0) / z), 0, h - 1);
    const int sx1 = std::clamp(int((visible.right() + 1 - x0) / z) + 1, sx0 + 1, w);
    const int sy1 = std::clamp(int((visible.bottom() + 1 - y0) / z) + 1, sy0 + 1, h);
    const QImage part = BitmapImageView(bmp, QRect(sx0, sy0, sx1 - sx0, sy1 - sy0));
    const QRectF target(x0 + sx0 * z, y0 + sy0 * z, (sx1 - sx0) * z, (sy1 - sy0) * z);
    painter.save();
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, part);
    painter.restore();
}

void CPaintView::PaintOverlay(QPainter& painter) { PaintOverlayItems(painter, m_overlay, m_pMarquee->Phase()); }

void CPaintView::PaintUnder(QPainter& painter, const QRect& dirty)
{
    painter.fillRect(dirty, kBackground);
    PaintImage(painter, dirty);
}

void CPaintView::PaintOver(QImage& back, const QRect& dirty)
{
    if (m_bRestartMarquee && !m_pMarquee->IsSuspended()) {
        m_pMarquee->Start(TRUE);
        m_bRestartMarquee = false;
    }
    m_pMarquee->PaintInto(back, dirty.topLeft());
    // A painter only for what needs one: setting one up on a buffer costs a
    // tick more than the ants do.
    if (!HasGuidesOrOverlay())
        return;
    QPainter painter(&back);
    painter.translate(-dirty.topLeft());
    PaintGuides(painter, dirty);
    PaintOverlay(painter);
}

bool CPaintView::HasGuidesOrOverlay()
{
    COLORREF color = 0;
    return !m_overlay.IsEmpty()
           || (m_pDoc && (!m_pDoc->m_guidesHorz.empty() || !m_pDoc->m_guidesVert.empty())
               && CurrentViewShellHooks().GetGuideColor(this, &color));
}

void CPaintView::PaintClient(QImage& back, const QRect& dirty)
{
    {
        QPainter painter(&back);
        painter.translate(-dirty.topLeft());
        PaintUnder(painter, dirty);
    }
    PaintOver(back, dirty);
}

void CPaintView::paintEvent(QPaintEvent* event)
{
    Guarded([&] {
        const QRegion region = event->region();
        const QRect dirty = region.boundingRect();
        if (dirty.isEmpty())
            return;
        // Double-buffered over the dirty area only, so the inverted overlay
        // reads the finished pixels under it.
        if (region.rectCount() <= 1) {
            m_stripBuffer = QImage();
            m_stripUnder = QImage();
            m_stripsUnder = QRegion();
            QImage back(dirty.size(), QImage::Format_RGB32);
            PaintClient(back, dirty);
            QPainter(viewport()).drawImage(dirty.topLeft(), back);
            return;
        }
        // A region of many parts (the marching ants' strips): only its own
        // parts are painted, and the picture under them once while ticks
        // alone repaint them.
        if (m_stripBuffer.size() != dirty.size())
            m_stripBuffer = QImage(dirty.size(), QImage::Format_RGB32);
        if (region != m_stripsUnder) {
            m_stripsUnder = QRegion();
            if (m_stripUnder.size() != dirty.size())
                m_stripUnder = QImage(dirty.size(), QImage::Format_RGB32);
            QPainter painter(&m_stripUnder);
            painter.translate(-dirty.topLeft());
            painter.setClipRegion(region);
            PaintUnder(painter, dirty);
            m_stripsUnder = region;
            m_bStripsOverUnder = false;
        }
        // The ants cover the same pixels every tick: over the last tick's
        // strips they need nothing under them again, unless guides or tool
        // figures were drawn over those.
        const bool over = HasGuidesOrOverlay();
        if (over || !m_bStripsOverUnder) {
            const qsizetype bytesPerPixel = 4;
            for (const QRect& part : region) {
                const QRect r = part.translated(-dirty.topLeft());
                for (int y = r.top(); y <= r.bottom(); ++y)
                    std::memcpy(m_stripBuffer.scanLine(y) + r.left() * bytesPerPixel,
                                m_stripUnder.constScanLine(y) + r.left() * bytesPerPixel,
                                std::size_t(r.width() * bytesPerPixel));
            }
        }
        PaintOver(m_stripBuffer, dirty);
        m_bStripsOverUnder = !over;
        // Part by part, each clipped to itself alone: through a clip of many
        // parts the toolkit sets up spans for every row of the area they span
        // (a block mapped and unmapped each tick) and splits the copy over its
        // threads.
        QPainter screen(viewport());
        for (const QRect& part : region) {
            screen.setClipRect(part);
            screen.drawImage(part.topLeft(), m_stripBuffer, part.translated(-dirty.topLeft()));
        }
    });
}

void CPaintView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // In a document window the view follows its activation.
    if (m_bActivationHooked)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            m_bActivationHooked = true;
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before & Qt::WindowActive, is = now & Qt::WindowActive;
                if (was != is)
                    Guarded([&] { OnActivateView(is); });
            });
            if (sub->windowState() & Qt::WindowActive)
                OnActivateView(true);
            break;
        }
    }
}

void CPaintView::hideEvent(QHideEvent* event)
{
    // A closing window is hidden first, while its document still lives.
    Guarded([&] { EndPressForClose(); });
    QAbstractScrollArea::hideEvent(event);
}

void CPaintView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
    ContentChanged();
}

void CPaintView::scrollContentsBy(int dx, int dy)
{
    // The centred image, the background and the ants are painted afresh.
    if (dx != 0)
        RedrawTopRuler();
    if (dy != 0)
        RedrawLeftRuler();
    Invalidate();
}

// ------------------------------------------------------------------ input

static CPoint EventPoint(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}

void CPaintView::mousePressEvent(QMouseEvent* e)
{
    Guarded([&] {
        const UINT flags = MouseKeyFlags(e);
        if (e->button() == Qt::LeftButton)
            OnLButtonDown(flags, EventPoint(e));
        else if (e->button() == Qt::RightButton)
            OnRButtonDown(flags, EventPoint(e));
    });
}

void CPaintView::mouseReleaseEvent(QMouseEvent* e)
{
    Guarded([&] {
        const UINT flags = MouseKeyFlags(e);
        if (e->button() == Qt::LeftButton)
            OnLButtonUp(flags, EventPoint(e));
        else if (e->button() == Qt::RightButton)
            OnRButtonUp(flags, EventPoint(e));
    });
    CheckImageAfterCommand(); // a tool's step ends with the release
}

void CPaintView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Not a second press: the double click is its own message.
    Guarded([&] {
        if (e->button() == Qt::LeftButton)
            OnLButtonDblClk(MouseKeyFlags(e), EventPoint(e));
    });
    CheckImageAfterCommand();
}

void CPaintView::mouseMoveEvent(QMouseEvent* e)
{
    Guarded([&] { OnMouseMove(MouseKeyFlags(e), EventPoint(e)); });
}

void CPaintView::keyPressEvent(QKeyEvent* e)
{
    VirtualKeyEvent key;
    if (!TranslateKeyEvent(e, key)) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    Guarded([&] { OnKeyDown(key.vk, key.repeatCount, key.repeat ? KF_REPEAT : 0); });
}

void CPaintView::keyReleaseEvent(QKeyEvent* e)
{
    // X11 auto-repeat sends release+press pairs: only the last release counts.
    VirtualKeyEvent key;
    if (e->isAutoRepeat() || !TranslateKeyEvent(e, key)) {
        if (!e->isAutoRepeat())
            QAbstractScrollArea::keyReleaseEvent(e);
        return;
    }
    Guarded([&] { OnKeyUp(key.vk, key.repeatCount, 0); });
}

void CPaintView::focusInEvent(QFocusEvent* e)
{
    // A modifier let go while another window had the keys (the dialog of
    // Ctrl+N, say, or after Ctrl+W closed its view) sent its release there:
    // the tool would keep the mode the key set until the key is pressed again.
    Guarded([&] {
        const Qt::KeyboardModifiers now = QGuiApplication::queryKeyboardModifiers();
        if (s_bShiftHeld && !(now & Qt::ShiftModifier))
            OnKeyUp(VK_SHIFT, 1, 0);
        if (s_bControlHeld && !(now & Qt::ControlModifier))
            OnKeyUp(VK_CONTROL, 1, 0);
    });
    QAbstractScrollArea::focusInEvent(e);
}

void CPaintView::focusOutEvent(QFocusEvent* e)
{
    // Space released in another window would leave the hand tool behind.
    Guarded([&] {
        if (m_bSpaceDown) {
            SwitchTool(m_nSavedTool);
            m_bSpaceDown = FALSE;
        }
    });
    QAbstractScrollArea::focusOutEvent(e);
}

void CPaintView::timerEvent(QTimerEvent* e)
{
    auto it = m_timerIds.find(e->timerId());
    if (it == m_timerIds.end()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    const UINT id = it->second;
    Guarded([&] { OnTimer(id); });
}

bool CPaintView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        Guarded([&] { OnSetCursor(); });
    return QAbstractScrollArea::viewportEvent(event);
}

void CPaintView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The press knows which modifiers are down: a release that went to
    // another window must not leave its key's mode behind.
    if (s_bShiftHeld && !(nFlags & MK_SHIFT))
        OnKeyUp(VK_SHIFT, 1, 0);
    if (s_bControlHeld && !(nFlags & MK_CONTROL))
        OnKeyUp(VK_CONTROL, 1, 0);
    CPaintTool* tool = FindTool(g_nCurrentTool());
    if (tool)
        tool->OnLButtonDown(this, nFlags, point);
    m_bLButtonDown = 1;
}

void CPaintView::OnLButtonUp(UINT nFlags, CPoint point)
{
    const CPaintImage* image = GetViewImage();
    const CSize before = image ? CSize(image->m_nWidth, image->m_nHeight) : CSize();
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnLButtonUp(this, nFlags, point);
    // A click inside the crop frame crops: the window follows the new size.
    image = GetViewImage();
    if (image && g_nCurrentTool() == TOOL_CROP && CSize(image->m_nWidth, image->m_nHeight) != before)
        ShrinkFrameToImage();
}

void CPaintView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnLButtonDblClk(this, nFlags, point);
}

void CPaintView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnRButtonDown(this, nFlags, point);
}

void CPaintView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnRButtonUp(this, nFlags, point);
}

void CPaintView::OnMouseMove(UINT nFlags, CPoint point)
{
    Hooks().TrackRulerCursor(this, point);
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnMouseMove(this, nFlags, point);
    int x = 0, y = 0;
    GetCursorImageOffset(point, &x, &y);
    char text[64];
    std::snprintf(text, sizeof text, "X = %d  Y = %d", x, y);
    Hooks().SetStatusText(1, text);
    if (g_nCurrentTool() == TOOL_MOVE) {
        if (!(nFlags & MK_LBUTTON))
            return;
        const CPaintImage* image = GetViewImage();
        if (image && !image->m_pFloatMask && m_bLButtonDown == 1) {
            Hooks().StartImageDrag(this);
            m_bLButtonDown = 0;
        }
    }
    if (!m_bCapture)
        OnSetCursor();
}

bool CPaintView::OnSetCursor()
{
    if (m_bCapture)
        return false;
    CPaintTool* tool = FindTool(g_nCurrentTool());
    if (tool && tool->OnSetCursor(this, HTCLIENT) == 1)
        return true;
    if (m_nCursorId != 0)
        SetToolCursor(0);
    return false;
}

void CPaintView::OnTimer(UINT id)
{
    if (CPaintTool* tool = FindTool(g_nCurrentTool()))
        tool->OnTimer(this, id);
    if (id == m_pMarquee->TimerId())
        m_pMarquee->Step();
}

void CPaintView::EndToolPress()
{
    // The tool contract, enforced here: a press ends in Deactivate, and a
    // tool's figures do not outlive it.
    m_bCapture = false;
    m_grab.End();
    m_bLButtonDown = 0;
    m_overlay.Clear(OverlayKey::kTool);
}

void CPaintView::EndPressForClose()
{
    if (m_bCapture || g_nCurrentTool() == TOOL_HAND) {
        // The window goes away mid-press: the stroke ends as a release
        // would, and the tool stays current for the other windows. The
        // hand lets go of this view even when its capture went first.
        if (CPaintTool* tool = FindTool(g_nCurrentTool())) {
            tool->Deactivate();
            tool->Activate();
        }
    }
    EndToolPress();
}

void CPaintView::GrabLost()
{
    Guarded([&] { EndPressForClose(); });
}

void CPaintView::SwitchTool(ToolId id)
{
    if (CPaintTool* old = FindTool(g_nCurrentTool()))
        old->Deactivate();
    EndToolPress();
    // The crop and transform frames belong to their tools' use; the image keeps their state.
    if (id != TOOL_CROP)
        m_overlay.Clear(OverlayKey::kCrop);
    if (!IsTransformTool(id))
        m_overlay.Clear(OverlayKey::kTransform);
    g_nCurrentTool() = id;
    if (CPaintTool* tool = FindTool(g_nCurrentTool())) {
        tool->Activate();
        if (const int cursor = tool->ActivationCursor())
            SetToolCursor(cursor);
    }
}

void CPaintView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SHIFT)
        s_bShiftHeld = true;
    else if (nChar == VK_CONTROL)
        s_bControlHeld = true;
    CPaintTool* tool = FindTool(g_nCurrentTool());
    if (!tool)
        return;
    if (nChar == VK_SPACE) {
        // Held down, the hand tool is current already: switching again would
        // end its drag, however the repeat came marked.
        if (m_bSpaceDown)
            return;
        m_nSavedTool = g_nCurrentTool();
        m_bSpaceDown = TRUE;
        SwitchTool(TOOL_HAND);
        return;
    }
    tool->OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPaintView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SHIFT)
        s_bShiftHeld = false;
    else if (nChar == VK_CONTROL)
        s_bControlHeld = false;
    // The selection mode a key set ends with the key, whichever tool is
    // current by now (a shortcut may have switched it meanwhile).
    HoldSelectionModifier(nChar, false);
    CPaintTool* tool = FindTool(g_nCurrentTool());
    if (m_bSpaceDown && nChar == VK_SPACE) {
        SwitchTool(m_nSavedTool);
        m_bSpaceDown = FALSE;
    }
    if (tool)
        tool->OnKeyUp(nChar, nRepCnt, nFlags);
}

bool CPaintView::OnSelectTool(UINT id)
{
    if (id == ID_TOOL_SPONGE)
        return true;
    const ToolCommand* cmd = FindToolCommand(id);
    if (!cmd)
        return false;
    ViewShellHooks& hooks = Hooks();
    auto brushBox = [&] {
        switch (cmd->brushBox) {
        case BrushBoxAction::ShowLibrary:
        case BrushBoxAction::ShowPicture:
            if (!hooks.IsBrushBoxVisible())
                hooks.ShowBrushBox(true);
            hooks.ShowBrushPage(cmd->brushBox == BrushBoxAction::ShowLibrary ? BrushPage::Library
                                                                             : BrushPage::Picture);
            break;
        case BrushBoxAction::Hide:
            if (hooks.IsBrushBoxVisible())
                hooks.ShowBrushBox(false);
            break;
        case BrushBoxAction::Unchanged: break;
        }
    };
    if (cmd->effectKind >= 0) {
        brushBox();
        hooks.ShowOptionPanel(OptionPanel::ArtBrush);
        m_nEffectKind = cmd->effectKind;
        const std::string caption = cmd->captionId ? LoadStringRes(cmd->captionId) : std::string();
        hooks.SetArtPanelTexts(LoadStringRes(cmd->nameId), cmd->captionId ? &caption : nullptr, cmd->captionShown);
    } else {
        hooks.ShowOptionPanel(cmd->panel);
        if (cmd->picture)
            hooks.SetPanelPicture(cmd->panel, cmd->picture);
        brushBox();
    }
    if (IsTransformTool(cmd->tool))
        DrawTransformFrame();
    SwitchTool(cmd->tool);
    return true;
}

BOOL CPaintView::GetCursorImageOffset(CPoint client, int* x, int* y) const
{
    *x = 0;
    *y = 0;
    const CPaintImage* image = GetViewImage();
    if (!HasPixels(image))
        return TRUE;
    // Image pixels under the cursor, shown only over the image (ends included).
    const CPoint origin = GetImageOrigin(), scroll = GetScrollPosition();
    const CSize total = GetTotalSize();
    const int left = origin.x - scroll.x, top = origin.y - scroll.y;
    if (client.x < left || client.x > left + total.cx || client.y < top || client.y > top + total.cy)
        return TRUE;
    const CPoint p = ClientToImage(client);
    *x = p.x;
    *y = p.y;
    return TRUE;
}

BOOL CPaintView::GetCursorImageOffset(int* x, int* y) const
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return GetCursorImageOffset(ToCPoint(p), x, y);
}
