/*
 * Runs the brush curve editor: a graph widget edits the curve held in m_model, and a preview shows
 * the dab through it. Curve and view changes start one short timer; when it fires, RenderPreview
 * maps the visible coverage through the curve into m_bmpPreview, which paintEvent draws.
 * m_bmpOriginal keeps the dab without the curve and stands in for the preview while the dab is
 * being panned. SetDab has to come before the dialog is shown, since there is no preview image
 * until then.
 */
#include "panels/dlg_brush_curve_qt.h"

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "controls/key_area.h"
#include "controls/point_graph.h"
#include "models/brush_tip.h"
#include "platform/art_qt.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

CDlgBrushCurve::CDlgBrushCurve(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(IDS_BRUSH_CURVE_TITLE));
    setFixedSize(314, 446);
    setFont(MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13));
    setMouseTracking(true); // the hand cursor over the preview
    m_handCursor = LoadArtCursor(904, 8, 8, Qt::OpenHandCursor);
    // The graph first: the dialog's values before its buttons.
    CPointGraph::Model graph;
    graph.count = BrushCurveModel::kSlots;
    graph.point = [this](int slot) {
        const CurvePoint& pt = m_model.m_ptCurve[std::size_t(slot)];
        return QPoint(pt.x, pt.y);
    };
    graph.value = [this](int x) { return m_model.m_pCurve[std::size_t(x)]; };
    graph.press = [this](int x, int y) { m_model.Press(x, y); };
    graph.drag = [this](int x, int y) { m_model.Move(x, y); };
    graph.release = [this] { m_model.Release(); };
    graph.followOutside = true; // positions clamp to the graph
    // Qt's default tab order is the order of creation, so moving this below the buttons would
    // change where Tab goes first.
    m_pGraph = new CPointGraph(std::move(graph), this);
    m_pGraph->setGeometry(kGraph);
    // Tied to the release and not to each drag step, so moving a point does not itself ask for a
    // new preview.
    connect(m_pGraph, &CPointGraph::released, this, &CDlgBrushCurve::ScheduleRefresh);
    // The preview's keys next: the arrows pan as a drag on it does.
    CKeyArea::Keys keys;
    keys.step = [this](int dx, int dy, bool big) {
        // In screen pixels: 128 / 2 = 64 for a big step, 128 / 10 = 12 for a small one.
        const int step = big ? kPreviewBox.width() / 2 : kPreviewBox.width() / 10;
        const QPoint from = kPreviewBox.center();
        m_view.BeginDrag(from.x(), from.y());
        // The drag runs against dx and dy: a positive dx pulls the picture left and brings its
        // right part into view.
        if (!m_view.DragTo(from.x() - dx * step, from.y() - dy * step))
            return;
        m_bmpPreview = m_bmpOriginal; // as while a drag is held, until the refresh
        update(kPreviewBox);
        ScheduleRefresh();
    };
    new CKeyArea(this, kPreviewBox, std::move(keys));

    auto button = [this](const QString& text, QRect r, bool autoDefault) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(r);
        b->setAutoDefault(autoDefault);
        return b;
    };
    QPushButton* ok = button(LoadQString(IDS_OK), Ltrb(230, 10, 305, 30), true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button(LoadQString(IDS_RESET), Ltrb(230, 65, 305, 85), false), &QPushButton::clicked, this,
            &CDlgBrushCurve::OnReset);
    connect(button(LoadQString(IDS_CANCEL), Ltrb(230, 120, 305, 140), false), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(button(QStringLiteral("+"), Ltrb(98, 143, 112, 157), false), &QPushButton::clicked, this,
            &CDlgBrushCurve::OnZoomIn);
    // The zoom label is as wide as its widest text (at the top of the zoom
    // range); the "-" button moves over when the label reaches it.
    filters::PreviewViewport top;
    // Steps a scratch viewport up until ZoomIn returns false; m_view is not touched.
    while (top.ZoomIn()) {
    }
    QRect zoomLabel = Ltrb(123, 143, 153, 158);
    zoomLabel.setWidth(std::max(zoomLabel.width(), fontMetrics().horizontalAdvance(QString::fromStdString(top.ZoomLabel()))));
    QRect zoomOut = Ltrb(164, 143, 178, 157);
    // A label 45 pixels wide covers 123 to 167, so the button moves from 164 to 168; with the
    // usual width it stays at 164.
    zoomOut.moveLeft(std::max(zoomOut.left(), zoomLabel.right() + 1));
    connect(button(QStringLiteral("-"), zoomOut, false), &QPushButton::clicked, this, &CDlgBrushCurve::OnZoomOut);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setGeometry(zoomLabel);
    m_zoomLabel->setAttribute(Qt::WA_TransparentForMouseEvents); // a click on it reaches the dialog
    const char* axis[] = {"100 %", "75 %", "50 %", "25 %", "0 %"};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(QString::fromLatin1(axis[i]), this);
        // The labels are 64 pixels apart, a quarter of the graph's 256 levels each.
        l->setGeometry(Ltrb(276, 165 + 64 * i, 311, 183 + 64 * i)); // one pixel more for "100 %"
    }
    // Starting a running timer begins its 50 ms again, so a burst of changes ends in one
    // rendering.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(50);
    connect(&m_refresh, &QTimer::timeout, this, &CDlgBrushCurve::RenderPreview);
    UpdateLabel();
}

void CDlgBrushCurve::SetDab(int width, int height, std::vector<unsigned char> coverage)
{
    // A dab without a size, or with fewer bytes than its size needs, becomes one pixel of zero
    // coverage, so the loops here and in RenderPreview stay inside the vector.
    if (width <= 0 || height <= 0 || coverage.size() < std::size_t(width) * std::size_t(height)) {
        width = height = 1;
        coverage.assign(1, 0);
    }
    m_nDabWidth = width;
    m_nDabHeight = height;
    m_pDabCoverage = std::move(coverage);
    m_bmpPreview = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_bmpPreview.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Coverage is shown as ink on white paper: 0 gives white, 255 black and 200 the grey
            // 55.
            const int g = 255 - m_pDabCoverage[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            line[x] = qRgb(g, g, g);
        }
    }
    // The two images share pixels until one is written; scanLine in RenderPreview then detaches
    // m_bmpPreview and leaves this one as it was.
    m_bmpOriginal = m_bmpPreview;
    m_view.SetImageSize(width, height);
    ScheduleRefresh();
    update();
}

void CDlgBrushCurve::UpdateLabel() { m_zoomLabel->setText(QString::fromStdString(m_view.ZoomLabel())); }

void CDlgBrushCurve::Relayout(bool zoomIn)
{
    if (zoomIn)
        m_view.LayoutZoomIn();
    else
        m_view.LayoutZoomOut();
    UpdateLabel();
    ScheduleRefresh();
    update();
}

void CDlgBrushCurve::OnZoomIn()
{
    if (m_view.ZoomIn()) {
        UpdateLabel();
        ScheduleRefresh();
        update();
    }
}

void CDlgBrushCurve::OnZoomOut()
{
    if (m_view.ZoomOut()) {
        UpdateLabel();
        ScheduleRefresh();
        update();
    }
}

void CDlgBrushCurve::OnReset()
{
    m_model.Reset();
    ScheduleRefresh();
    m_pGraph->update();
}

void CDlgBrushCurve::RenderPreview()
{
    // A direct call does the work of a pending refresh, so the timer need not fire as well.
    m_refresh.stop();
    if (m_bmpPreview.isNull())
        return;
    int curve[256];
    for (int i = 0; i < 256; ++i)
        curve[i] = m_model.m_pCurve[std::size_t(i)];
    BYTE map[256];
    CurveByteMap(curve, map);
    // Only the visible window is rendered, clipped to the dab. Pixels outside it keep their old
    // content, so a pan or zoom that uncovers them has to schedule a refresh.
    const CRect win = m_view.RenderWindow();
    for (int y = std::max(0, int(win.top)); y < std::min(m_nDabHeight, int(win.bottom)); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_bmpPreview.scanLine(y));
        for (int x = std::max(0, int(win.left)); x < std::min(m_nDabWidth, int(win.right)); ++x) {
            const int g = 255 - map[m_pDabCoverage[std::size_t(y) * std::size_t(m_nDabWidth) + std::size_t(x)]];
            line[x] = qRgb(g, g, g);
        }
    }
    update(kPreviewBox);
}

void CDlgBrushCurve::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    // the graph's frames
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(QRect(9, 169, 256, 256));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(8, 168, 266, 168);
    p.drawLine(8, 168, 8, 426);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(8, 427, 267, 427);
    p.drawLine(267, 168, 267, 427);
    // the preview
    p.setPen(Qt::black);
    p.drawRect(QRect(72, 8, 131, 131));
    p.fillRect(kPreviewBox, Qt::white);
    if (!m_bmpPreview.isNull()) {
        const CRect src = m_view.SourceRect(), dst = m_view.DestRect();
        p.drawImage(ToQRect(dst), m_bmpPreview,
                    ToQRect(src));
    }
}

void CDlgBrushCurve::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    // Clicks on the zoom label arrive here because the label lets the mouse through; they reset
    // the zoom.
    if (QRect(123, 143, 30, 15).contains(pt)) {
        // Read before the reset, which changes it: coming from above 1.0 the reset is laid out as
        // a zoom out, otherwise as a zoom in.
        const bool wasAbove = m_view.Zoom() > 1.0f;
        if (m_view.ResetZoom())
            Relayout(!wasAbove);
        return;
    }
    const CRect dst = m_view.DestRect();
    // A drag begins on the drawn picture, not on the white margin a small dab leaves in the box.
    m_bPreviewDrag = ToQRect(dst).contains(pt);
    if (m_bPreviewDrag) {
        m_view.BeginDrag(pt.x(), pt.y());
        // A refresh still pending would draw the curve back in while the button is held.
        m_refresh.stop();
        m_bmpPreview = m_bmpOriginal; // the dab without the curve while held
        update(kPreviewBox);
    }
}

void CDlgBrushCurve::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    setCursor(kPreviewBox.contains(pt) ? m_handCursor : QCursor(Qt::ArrowCursor));
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_view.IsPannable())
        return;
    if (!kPreviewBox.contains(pt)) {
        m_bPreviewDrag = true;
        return;
    }
    if (m_bPreviewDrag && m_view.DragTo(pt.x(), pt.y()))
        update(kPreviewBox);
}

void CDlgBrushCurve::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Brings the curve back after the drag showed the plain dab.
    if (m_bPreviewDrag)
        ScheduleRefresh();
}

QWidget* CDlgBrushCurve::Graph() const { return m_pGraph; }
