/*
 * Draws the rulers along a paint view and the corner box, and turns mouse drags on them into
 * guides or a new zero point. Points pass through three systems: a bar's own pixels, the view's
 * client pixels, and logical pixels, which are client pixels plus the scroll position. Guides are
 * stored as logical values in the document's lists. A left press starts a drag and its grab, moves
 * show lines in the view's overlay, and the release or DragLost ends the drag. Each ruler paint
 * measures the view afresh before drawing the ticks.
 */
#include "view/ruler_bar.h"

#include <cmath>

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "image/paint_image.h"
#include "platform/fonts_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "tools/view_overlay.h"
#include "view/paint_view.h"
#include "view/ruler_math.h"
#include "view/tool_cursors.h"

namespace {

// Shared by both rulers and the corner box. The m_bCrossShown flags keep a bar from erasing, at
// the end of its drag, a crosshair that it did not put up.
const std::string kCrossKey = "ruler-cross";
constexpr int kTickBase = 16;

// The string that names a menu command.
UINT MenuTextId(UINT id)
{
    switch (id) {
    case ID_RULER_DELETE_GUIDE: return IDS_RULER_DELETE_GUIDE;
    case ID_RULER_CLEAR_GUIDES: return IDS_RULER_CLEAR_ALL_GUIDES;
    case ID_RULER_COLOR: return IDS_RULER_CHANGE_RULER_COLOR;
    case ID_RULER_GUIDE_COLOR: return IDS_RULER_CHANGE_GUIDE_COLOR;
    default: return IDS_RULER_PREFERENCES;
    }
}

// A view client point of a widget's point.
CPoint ToViewClient(const QWidget* from, const CPaintView* view, QPoint p)
{
    const QPoint q = view->viewport()->mapFromGlobal(from->mapToGlobal(p));
    return {q.x(), q.y()};
}

} // namespace

// Fits a label by horizontal stretch. The first guess is the room as a percentage of the natural
// width: 28 pixels of text in a room of 16 start at 1600 / 28 = 57, then 56, 55 and so on until
// the measured text fits. If nothing fits, the font comes back at stretch 1; a room of 0 or less
// leaves it unstretched.
QFont LeftRulerLabelFont(const QString& text, int room)
{
    static const QFont base = MakeWindowsFont(QStringLiteral("Arial"), 14);
    QFont font = base;
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural <= room || room <= 0)
        return font;
    // Stretch is a percentage of the natural width; hinting can round up, so step down until it fits.
    for (int stretch = std::max(1, room * 100 / natural); stretch >= 1; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    return font;
}

// A size of 0 leaves that direction free for the layout, which is how a ruler gets a fixed
// thickness and a variable length.
BOOL CInitDialogBar::CreateFixedSize(int cx, int cy)
{
    m_sizeFixed = QSize(cx, cy);
    if (cx > 0)
        setFixedWidth(cx);
    if (cy > 0)
        setFixedHeight(cy);
    return OnInitDialogBar();
}

// ------------------------------------------------------------------ rulers

CRulerBar::CRulerBar(bool vertical, QWidget* parent) : CInitDialogBar(parent), m_bVertical(vertical)
{
    if (vertical)
        CreateFixedSize(ruler_math::kRulerThickness, 0);
    else
        CreateFixedSize(0, ruler_math::kRulerThickness);
    // Qt then paints no background of its own, so paintEvent has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CRulerBar::~CRulerBar()
{
    if (m_pView) {
        m_pView->Overlay().Clear(kCrossKey);
        m_pView->Overlay().Clear(OverlayKey::kGuide);
    }
}

CViewDocument* CRulerBar::Document() const { return m_pView ? m_pView->GetDocument() : nullptr; }

GuideList* CRulerBar::Guides() const
{
    CViewDocument* doc = Document();
    if (!doc)
        return nullptr;
    return m_bVertical ? &doc->m_guidesVert : &doc->m_guidesHorz;
}

void CRulerBar::ViewClientToRuler(CPoint& p) const
{
    if (!m_pView)
        return;
    const QPoint q = mapFromGlobal(m_pView->viewport()->mapToGlobal(ToQPoint(p)));
    p = ToCPoint(q);
}

// Takes the scroll off and then goes through screen coordinates: with a scroll of 100, logical 130
// is client 30. RulerToViewLogical is the inverse. Without a view the point is left unchanged.
void CRulerBar::ViewLogicalToRuler(CPoint& p) const
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    p = CPoint(p.x - scroll.x, p.y - scroll.y);
    ViewClientToRuler(p);
}

void CRulerBar::RulerToViewLogical(CPoint& p) const
{
    if (!m_pView)
        return;
    p = ToViewClient(this, m_pView, ToQPoint(p));
    ViewClientToLogical(p);
}

void CRulerBar::ViewClientToLogical(CPoint& p) const
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    p = CPoint(p.x + scroll.x, p.y + scroll.y);
}

void CRulerBar::UpdateGeometry()
{
    if (!m_pView)
        return;
    // Ten image pixels are measured because client rectangles hold whole pixels: ten that span 15
    // give 1.5 each, a fraction that measuring a single pixel would lose.
    const CRect ten = m_pView->ImageRectToClient(CRect(0, 0, 10, 10));
    m_sizeTen = CSize(ten.Width(), ten.Height());
    // A zero set by the user comes from the corner box as an image point; otherwise the rulers
    // count from the image's top left corner. Either way the result is in client pixels.
    m_ptStart = m_bZeroSet ? m_pView->ImageToClient(m_ptZero) : ten.TopLeft();
}

void CRulerBar::DrawRuler(QPainter& painter)
{
    const int length = m_bVertical ? height() : width();
    painter.setPen(palette().color(QPalette::Mid));
    if (m_bVertical)
        painter.drawLine(0, 0, 0, height());
    else
        painter.drawLine(0, 0, width(), 0);
    if (!m_pView)
        return;
    const ruler_math::Spacing sp = ruler_math::TickSpacing(m_bVertical ? m_sizeTen.cy : m_sizeTen.cx);
    // With a spacing of 0 or less the tick loops below would never run off the ruler and so never
    // end.
    if (sp.s <= 0.0f)
        return;
    const float zoom = m_pView->GetZoom();
    // Finds where the view's client origin lies in ruler pixels. m_ptStart is in client pixels, so
    // this offset between the two widgets has to be added to it.
    CPoint origin(0, 0);
    ViewClientToRuler(origin);
    const float start = float(Along(m_ptStart) + Along(origin));

    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const QPen tickPen(ToQColor(m_crRuler), 0);
    auto tick = [&](float pos, int k) {
        const int p = int(pos);
        const int e = ruler_math::TickEnd(zoom, k);
        painter.setPen(tickPen);
        if (e < kTickBase) {
            if (m_bVertical)
                painter.drawLine(kTickBase, p, e + 1, p);
            else
                painter.drawLine(p, kTickBase, p, e + 1);
        }
        int value = 0;
        if (ruler_math::TickLabel(sp, k, &value)) {
            painter.setPen(Qt::black);
            const QString text = QString::number(value);
            if (m_bVertical) {
                // Three and four digits do not fit the narrow ruler at their natural width.
                painter.setFont(LeftRulerLabelFont(text, width() - 1));
                painter.drawText(QRect(1, p + 1, width() - 1, 14), Qt::AlignLeft | Qt::AlignTop, text);
            } else
                painter.drawText(QRect(p + 1, 0, 60, 12), Qt::AlignLeft | Qt::AlignTop, text);
        }
    };
    // Toward the ruler's start, then toward its end; ticks off the ruler are skipped.
    const int firstBack = start > float(length) ? int(std::ceil((start - float(length)) / sp.s)) : 0;
    // Starts at the first tick that lies on the ruler when the zero is beyond its end. With start
    // 520, length 300 and spacing 50, 220 / 50 = 4.4 rounds up to 5, which lands at 270.
    for (int k = firstBack;; ++k) {
        const float pos = start - float(k) * sp.s;
        if (pos < 0.0f)
            break;
        tick(pos, k);
    }
    // The same for a zero before the ruler: start -120 and spacing 50 give 2.4, rounded up to 3,
    // which lands at 30. When the zero is on the ruler, both loops begin at k = 0 and draw that
    // tick twice in the same place.
    const int firstOn = start < 0.0f ? int(std::ceil(-start / sp.s)) : 0;
    for (int k = firstOn;; ++k) {
        const float pos = start + float(k) * sp.s;
        if (!(pos < float(length)))
            break;
        tick(pos, k);
    }
}

void CRulerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Light));
    UpdateGeometry();
    DrawRuler(painter);
    // The cursor marker, inverted.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The raster operation inverts what is beneath, whatever the pen's colour, so the marker must
    // come after the ruler is drawn.
    painter.setPen(QPen(Qt::white, 1));
    if (m_bVertical)
        painter.drawLine(0, m_ptMarker.y, kTickBase, m_ptMarker.y);
    else
        painter.drawLine(m_ptMarker.x, 0, m_ptMarker.x, kTickBase);
}

// x and y are client pixels of the view. The scroll added by the first call is taken off again by
// the second, so the net effect is a plain move into ruler pixels.
void CRulerBar::TrackCursor(int x, int y)
{
    CPoint p(x, y);
    ViewClientToLogical(p);
    ViewLogicalToRuler(p);
    // Kept before the marker moves, as the strip at the old place must be repainted to remove the
    // old line.
    const int old = Along(m_ptMarker);
    m_ptMarker = p;
    // Only the two marker lines change.
    if (m_bVertical) {
        update(0, old, width(), 1);
        update(0, p.y, width(), 1);
    } else {
        update(old, 0, 1, height());
        update(p.x, 0, 1, height());
    }
}

// ------------------------------------------------------------------ crosshair and guide drag

void CRulerBar::DrawCrosshair(CPoint logical)
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    const CRect r = m_pView->GetClientRect();
    const int x = logical.x - scroll.x, y = logical.y - scroll.y;
    m_pView->Overlay().Set(kCrossKey, {OverlayItem::MakeLine({x, r.top}, {x, r.bottom - 1}),
                                       OverlayItem::MakeLine({r.left, y}, {r.right - 1, y})});
    m_bCrossShown = true;
}

void CRulerBar::EraseCrosshair()
{
    if (m_pView && m_bCrossShown)
        m_pView->Overlay().Clear(kCrossKey);
    m_bCrossShown = false;
}

void CRulerBar::DrawPreviewLine(int v)
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    const CRect r = m_pView->GetClientRect();
    OverlayItem line = m_bVertical ? OverlayItem::MakeLine({v - scroll.x, r.top}, {v - scroll.x, r.bottom - 1})
                                   : OverlayItem::MakeLine({r.left, v - scroll.y}, {r.right - 1, v - scroll.y});
    m_pView->Overlay().Set(OverlayKey::kGuide, std::move(line));
    m_bPreviewShown = true;
}

void CRulerBar::ErasePreviewLine()
{
    if (m_pView && m_bPreviewShown)
        m_pView->Overlay().Clear(OverlayKey::kGuide);
    m_bPreviewShown = false;
}

void CRulerBar::mousePressEvent(QMouseEvent* e)
{
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (e->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_grab.Begin();
        // This test decides what the drag does: a press in the hot spot moves a crosshair, one
        // elsewhere pulls out a guide.
        if (m_rcCrossHotSpot.PtInRect(p)) {
            m_ptCross = p;
            RulerToViewLogical(m_ptCross);
            m_bCrossTracking = TRUE;
        }
        return;
    }
    if (e->button() != Qt::RightButton)
        return;
    emit rulerClicked(m_bVertical);
    // The call also stores the index of the guide that was hit, or -1, in the document, so it must
    // come before the chosen command is sent.
    const std::vector<UINT> ids = GuideMenuCommands(p);
    QMenu menu(this);
    for (UINT id : ids)
        menu.addAction(LoadQString(MenuTextId(id)))->setData(id);
    if (QAction* chosen = menu.exec(e->globalPosition().toPoint()))
        emit menuCommand(chosen->data().toUInt());
}

void CRulerBar::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging || !(e->buttons() & Qt::LeftButton))
        return;
    CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (m_bCrossTracking) {
        RulerToViewLogical(p);
        DrawCrosshair(p);
        m_ptCross = p;
        update();
        return;
    }
    setCursor(ToolCursor(m_bVertical ? 15015 : 15023));
    // Nothing is shown until the mouse is two pixels past the ruler.
    if (Across(p) > 17) {
        // From here p is logical, so Across(p) is the guide's position and no longer the distance
        // from the ruler's edge that was tested above.
        RulerToViewLogical(p);
        DrawPreviewLine(Across(p));
        m_nPreviewPos = Across(p);
    }
}

void CRulerBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_bDragging = false;
    m_grab.End();
    if (m_bCrossTracking) {
        EraseCrosshair();
        m_bCrossTracking = FALSE;
        update();
        return;
    }
    unsetCursor();
    AddGuide(Across(CPoint(e->position().toPoint().x(), e->position().toPoint().y())));
    // Uses m_nLastGuide, which AddGuide sets, so it has to come after that call.
    InvalidateGuideBand();
}

void CRulerBar::DragLost()
{
    m_bDragging = false;
    m_bCrossTracking = FALSE;
    EraseCrosshair();
    ErasePreviewLine();
    unsetCursor();
    update();
}

void CRulerBar::AddGuide(int c)
{
    GuideList* list = Guides();
    if (!list)
        return;
    CPoint p(c, c);
    RulerToViewLogical(p);
    const int v = Across(p);
    list->push_back(v);
    m_posLastGuide = int(list->size()) - 1;
    ErasePreviewLine();
    DrawGuideLine(v);
    m_nPreviewPos = v;
    m_nLastGuide = v;
}

BOOL CRulerBar::DeleteGuide(int pos)
{
    GuideList* list = Guides();
    // This also turns away -1, the index GuideMenuCommands stores when no guide is hit.
    if (!list || pos < 0 || pos >= int(list->size()))
        return FALSE;
    list->erase(std::next(list->begin(), pos));
    DrawGuides();
    return TRUE;
}

void CRulerBar::DrawGuides()
{
    if (m_pView)
        m_pView->viewport()->update();
}

void CRulerBar::DrawGuideLine(int v)
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    if (m_bVertical)
        m_pView->viewport()->update(v - scroll.x, 0, 1, m_pView->viewport()->height());
    else
        m_pView->viewport()->update(0, v - scroll.y, m_pView->viewport()->width(), 1);
}

void CRulerBar::InvalidateGuideBand()
{
    if (!m_pView)
        return;
    const CPoint scroll = m_pView->GetScrollPosition();
    QWidget* vp = m_pView->viewport();
    // The band is 20 pixels wide and starts 10 before the guide: a guide at 130 with a scroll of
    // 100 repaints client pixels 20 to 39.
    if (m_bVertical)
        vp->update(m_nLastGuide - 10 - scroll.x, 0, 20, vp->height());
    else
        vp->update(0, m_nLastGuide - 10 - scroll.y, vp->width(), 20);
}

std::vector<UINT> CRulerBar::GuideMenuCommands(CPoint point)
{
    std::vector<UINT> plain{ID_RULER_CLEAR_GUIDES, ID_RULER_COLOR, ID_RULER_GUIDE_COLOR};
    if (!m_bVertical)
        plain.push_back(ID_FILE_PREFERENCES);
    CViewDocument* doc = Document();
    GuideList* list = Guides();
    if (!doc || !list)
        return plain;
    // Reset first, so that a miss leaves -1 and not the index from an earlier click. The loop
    // stops at the first match, so where hit areas overlap the guide earlier in the list wins.
    doc->m_posSelectedGuide = -1;
    int index = 0;
    for (int g : *list) {
        CPoint q(g, g);
        ViewLogicalToRuler(q);
        const int c = Along(q);
        const CRect hit = m_bVertical ? CRect(0, c - 5, 17, c + 5) : CRect(c - 5, 1, c + 5, 18);
        if (hit.PtInRect(point)) {
            doc->m_posSelectedGuide = index;
            return {ID_RULER_DELETE_GUIDE, ID_RULER_CLEAR_GUIDES};
        }
        ++index;
    }
    return plain;
}

// ------------------------------------------------------------------ corner box

CPaintView* CButtonBar::View() const { return m_pTop ? m_pTop->GetActiveView() : nullptr; }

void CButtonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(-1, -1, 1, 1), palette().color(QPalette::Light));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(0, 4, 15, 4);
    painter.drawLine(4, 0, 4, 15);
}

void CButtonBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    m_grab.Begin();
    setCursor(ToolCursor(15001));
}

void CButtonBar::DragLost()
{
    m_bDragging = false;
    ShowCross(false);
    unsetCursor();
}

// Here m_ptCross is in client pixels, so no scroll is taken off, unlike in
// CRulerBar::DrawCrosshair.
void CButtonBar::ShowCross(bool show)
{
    CPaintView* view = View();
    if (!view)
        return;
    if (!show) {
        if (m_bCrossShown)
            view->Overlay().Clear(kCrossKey);
        m_bCrossShown = false;
        return;
    }
    const CRect r = view->GetClientRect();
    view->Overlay().Set(kCrossKey, {OverlayItem::MakeLine({m_ptCross.x, r.top}, {m_ptCross.x, r.bottom - 1}),
                                    OverlayItem::MakeLine({r.left, m_ptCross.y}, {r.right - 1, m_ptCross.y})});
    m_bCrossShown = true;
}

void CButtonBar::mouseMoveEvent(QMouseEvent* e)
{
    // Only a plain left drag shows the crosshair.
    CPaintView* view = View();
    // The buttons are compared for equality: left plus another button fails the test, and a
    // crosshair already shown stays where it was.
    if (!m_bDragging || !view || e->buttons() != Qt::LeftButton
        || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    m_ptCross = ToViewClient(this, view, e->position().toPoint());
    ShowCross(true);
}

// Leaves m_ptZero as it is, since UpdateGeometry does not read it while the flag is off. It
// repaints nothing itself.
void CButtonBar::ClearZero()
{
    for (CRulerBar* r : {m_pTop.data(), m_pLeft.data()})
        if (r)
            r->m_bZeroSet = FALSE;
}

void CButtonBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_bDragging = false;
    m_grab.End();
    ClearZero();
    ShowCross(false);
    unsetCursor();
    const QPoint p = e->position().toPoint();
    CPaintView* view = View();
    // A drop below and right of the box sets the zero of both rulers there.
    if (view && p.x() > 0 && p.y() >= height()) {
        const CPoint client = ToViewClient(this, view, p);
        // Stored as an image point, so the zero stays on the same image pixel when the view is
        // scrolled or zoomed.
        const CPoint zero = view->ClientToImage(client);
        for (CRulerBar* r : {m_pTop.data(), m_pLeft.data()})
            if (r) {
                r->m_ptZero = zero;
                r->m_bZeroSet = TRUE;
            }
        view->RedrawTopRuler();
        view->RedrawLeftRuler();
    }
}

// Puts the zero back at the image's corner. Qt delivers this event in place of the second press,
// so m_bDragging stays false and the release that follows is ignored.
void CButtonBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    ClearZero();
    if (CPaintView* view = View()) {
        view->RedrawTopRuler();
        view->RedrawLeftRuler();
    }
}
