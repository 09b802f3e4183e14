#include "controls/sizing_control_bar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/fonts_qt.h"
#include "platform/wintypes_qt.h"

bool CSizingControlBarG::s_bGradientCaptions = true;

namespace {
// The kit's border around the bar's client area.
constexpr int kBorder = 1;
constexpr int kButton = 11;

QString TitleOf(const QWidget* w) { return w->windowTitle(); }
} // namespace

CSizingControlBarG::CSizingControlBarG(QWidget* parent) : QDockWidget(parent)
{
    m_strCaptionFace = ChooseCaptionFace([](const QString& face) { return QFontDatabase::hasFamily(face); });
    m_pBand = new CCaptionBand(this);
    setTitleBarWidget(m_pBand);
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateTitleOrientation(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        UpdateTitleOrientation();
        if (floating && m_szFloat.isValid())
            resize(m_szFloat);
    });
}

CSizingControlBarG::~CSizingControlBarG() = default;

BOOL CSizingControlBarG::Create(const QString& title, QMainWindow* parent, QSize defaultSize, BOOL /*gripper*/,
                                UINT barId, DWORD /*style*/)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    setWindowTitle(title);
    m_nBarId = barId;
    m_szDefault = defaultSize;
    m_szFloat = defaultSize;
    // The layout is saved and restored by object name.
    setObjectName(QStringLiteral("Bar-%1").arg(barId));
    resize(defaultSize);
    return TRUE;
}

CSizingControlBarG::Side CSizingControlBarG::CurrentSide() const
{
    if (isFloating())
        return Side::Floating;
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame)
        return Side::Floating;
    switch (frame->dockWidgetArea(const_cast<CSizingControlBarG*>(this))) {
    case Qt::LeftDockWidgetArea: return Side::Left;
    case Qt::RightDockWidgetArea: return Side::Right;
    case Qt::TopDockWidgetArea: return Side::Top;
    case Qt::BottomDockWidgetArea: return Side::Bottom;
    default: return Side::Floating;
    }
}

void CSizingControlBarG::UpdateTitleOrientation()
{
    const Side side = CurrentSide();
    const bool vertical = side == Side::Top || side == Side::Bottom;
    setFeatures(vertical ? (features() | QDockWidget::DockWidgetVerticalTitleBar)
                         : (features() & ~QDockWidget::DockWidgetVerticalTitleBar));
    if (m_pBand)
        m_pBand->update();
}

CSizingControlBarG::CaptionLayout CSizingControlBarG::CalcCaptionLayout(QRect window, Side side)
{
    CaptionLayout out;
    // Win32-style rectangle edges (right and bottom exclusive).
    int left = window.left() + kBorder, top = window.top() + kBorder;
    int right = window.left() + window.width() - kBorder, bottom = window.top() + window.height() - kBorder;
    out.leftBand = side == Side::Top || side == Side::Bottom;
    QPoint close;
    if (out.leftBand) {
        left += kCaptionSize;
        close = QPoint(left - 13, top);
        const int bl = left - 13;
        out.band = Ltrb(bl + 1, top, bl + 11 - 1, bottom);
    } else {
        top += kCaptionSize;
        close = QPoint(right - 12, top - 13);
        const int bt = top - 13;
        out.band = Ltrb(left, bt + 1, right, bt + 11 - 1);
    }
    out.client = Ltrb(left, top, right, bottom);
    out.closeOrigin = close - window.topLeft();
    out.hasCollapse = side == Side::Floating;
    if (out.hasCollapse)
        out.collapseOrigin = out.closeOrigin - QPoint(18, 0);
    return out;
}

std::vector<CSizingControlBarG::Slice> CSizingControlBarG::CaptionSlices(QRect band, bool leftBand, QColor start,
                                                                         QColor end, bool gradient)
{
    std::vector<Slice> out;
    if (!gradient) {
        out.push_back({band, start});
        return out;
    }
    const int w = band.width(), h = band.height();
    const int bandRight = band.left() + w, bandBottom = band.top() + h;
    for (int i = 0; i < 64; ++i) {
        const QColor c((start.red() * (64 - i) + end.red() * i) / 64, (start.green() * (64 - i) + end.green() * i) / 64,
                       (start.blue() * (64 - i) + end.blue() * i) / 64);
        QRect r;
        if (leftBand) {
            const int y0 = bandBottom - (i + 1) * h / 64, y1 = bandBottom - i * h / 64;
            r = QRect(band.left(), y0, w, y1 - y0);
        } else {
            const int x0 = band.left() + i * w / 64, x1 = band.left() + (i + 1) * w / 64;
            r = QRect(x0, band.top(), x1 - x0, h);
        }
        (void)bandRight;
        if (r.width() > 0 && r.height() > 0)
            out.push_back({r, c});
    }
    return out;
}

QString CSizingControlBarG::ChooseCaptionFace(const std::function<bool(const QString&)>& hasFamily)
{
    return hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : QStringLiteral("Arial");
}

void CSizingControlBarG::ToggleCollapse(int cy)
{
    m_bCollapsed = !m_bCollapsed;
    const bool floating = isFloating();
    // Before any collapse the remembered size is the current floating size,
    // so an expand that comes first still has a sensible width.
    if (!m_szRemembered.isValid())
        m_szRemembered = floating ? size() : m_szFloat;
    if (floating && m_bCollapsed)
        m_szRemembered = size();
    m_szFloat = QSize(m_szRemembered.width(), cy);
    if (floating)
        resize(m_szFloat);
    show();
}

CSizingControlBarG::CaptionText CSizingControlBarG::CaptionTextFor(const QString& face, const QString& title,
                                                                   int thickness)
{
    // 8.5 pt at 96 dpi is 11 px, but Hangul glyphs fill their whole em and
    // more: the largest size whose letters fit the band, centred across it.
    CaptionText out;
    out.font = QFont(face);
    const QString sample = title.isEmpty() ? QStringLiteral("가") : title;
    for (int px = 11; px >= 6; --px) {
        out.font.setPixelSize(px);
        const QRect ink = QFontMetrics(out.font).tightBoundingRect(sample);
        out.baseline = (thickness - ink.height()) / 2 - ink.top();
        if (ink.height() <= thickness)
            break;
    }
    return out;
}

int CSizingControlBarG::CollapseHeight(int natural, int currentHeight, bool* expanded)
{
    if (*expanded && currentHeight == natural) {
        *expanded = false;
        return kCollapsedHeight;
    }
    *expanded = true;
    return natural;
}

void CSizingControlBarG::CollapseOrExpand(int natural)
{
    ToggleCollapse(CollapseHeight(natural, height(), &m_bExpanded));
    // ToggleCollapse flips the flag; a bar given its natural height back
    // from some other height is expanded all the same.
    SetCollapsed(!m_bExpanded);
    if (m_pBand)
        m_pBand->update();
}

int CSizingControlBarG::CaptionHitTest(QPoint pt) const
{
    if (!ShowsCaption() || !m_pBand)
        return 0;
    return m_pBand->HitTest(m_pBand->mapFrom(this, pt));
}

void CSizingControlBarG::OnNcLButtonUp(int hitCode, QPoint /*pt*/)
{
    if (hitCode == HT_CLOSE)
        hide();
}

bool CSizingControlBarG::event(QEvent* e)
{
    const bool r = QDockWidget::event(e);
    if (e->type() == QEvent::WindowTitleChange && m_pBand)
        m_pBand->update();
    return r;
}

// ---------------------------------------------------------------- caption band

CCaptionBand::CCaptionBand(CSizingControlBarG* bar) : QWidget(bar), m_pBar(bar)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

QSize CCaptionBand::sizeHint() const
{
    // The thickness is read from the height for a top band and from the width
    // for a left band; one square hint serves both.
    return QSize(CSizingControlBarG::kCaptionSize, CSizingControlBarG::kCaptionSize);
}

QRect CCaptionBand::ButtonRect(int code) const
{
    const bool vertical = m_pBar->features() & QDockWidget::DockWidgetVerticalTitleBar;
    const auto side = vertical ? CSizingControlBarG::Side::Top
                               : (m_pBar->isFloating() ? CSizingControlBarG::Side::Floating
                                                       : CSizingControlBarG::Side::Right);
    const auto lay = CSizingControlBarG::CalcCaptionLayout(QRect(0, 0, width(), height()), side);
    if (code == CSizingControlBarG::HT_CLOSE)
        return QRect(lay.closeOrigin, QSize(kButton, kButton));
    if (code == CSizingControlBarG::HT_COLLAPSE && lay.hasCollapse)
        return QRect(lay.collapseOrigin, QSize(kButton, kButton));
    return QRect();
}

int CCaptionBand::HitTest(QPoint pt) const
{
    if (ButtonRect(CSizingControlBarG::HT_CLOSE).contains(pt))
        return CSizingControlBarG::HT_CLOSE;
    if (ButtonRect(CSizingControlBarG::HT_COLLAPSE).contains(pt))
        return CSizingControlBarG::HT_COLLAPSE;
    return 0;
}

void CCaptionBand::paintEvent(QPaintEvent*)
{
    if (!m_pBar->ShowsCaption())
        return;
    QPainter p(this);
    const bool vertical = m_pBar->features() & QDockWidget::DockWidgetVerticalTitleBar;
    const auto side = vertical ? CSizingControlBarG::Side::Top
                               : (m_pBar->isFloating() ? CSizingControlBarG::Side::Floating
                                                       : CSizingControlBarG::Side::Right);
    const auto lay = CSizingControlBarG::CalcCaptionLayout(QRect(0, 0, width(), height()), side);
    const QColor start = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor end = start.lighter(170);
    for (const auto& s : CSizingControlBarG::CaptionSlices(lay.band, lay.leftBand, start, end,
                                                           CSizingControlBarG::s_bGradientCaptions))
        p.fillRect(s.rect, s.color);

    const QString title = TitleOf(m_pBar);
    const int thickness = lay.leftBand ? lay.band.width() : lay.band.height();
    const CSizingControlBarG::CaptionText text = CSizingControlBarG::CaptionTextFor(MapFontFace(m_pBar->m_strCaptionFace), title, thickness);
    p.setFont(text.font);
    p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    p.save();
    if (lay.leftBand) { // reading upwards from the band's bottom
        p.setClipRect(lay.band);
        p.translate(lay.band.left() + text.baseline, lay.band.bottom() - 3);
        p.rotate(-90);
        p.drawText(QPoint(0, 0), title);
    } else {
        p.setClipRect(QRect(lay.band.left(), lay.band.top(), lay.band.width() - 30, lay.band.height()));
        p.drawText(QPoint(lay.band.left() + 3, lay.band.top() + text.baseline), title);
    }
    p.restore();

    auto drawButton = [&](int code, bool collapsed) {
        const QRect r = ButtonRect(code);
        if (r.isNull())
            return;
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        const bool pushed = m_nPushed == code && m_nHot == code, hot = m_nHot == code && !m_nPushed;
        p.fillRect(r, palette().color(QPalette::Button));
        if (pushed || hot) {
            const QColor tl = pushed ? dark : light, br = pushed ? light : dark;
            p.setPen(tl);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(br);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1.2));
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF g = QRectF(r).adjusted(3, 3, -3, -3);
        if (code == CSizingControlBarG::HT_CLOSE) {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        } else {
            QPainterPath tri;
            if (!collapsed) { // pointing up: collapse
                tri.moveTo(g.left(), g.bottom() - 1);
                tri.lineTo(g.right(), g.bottom() - 1);
                tri.lineTo(g.center().x(), g.top() + 1);
            } else { // pointing down: expand
                tri.moveTo(g.left(), g.top() + 1);
                tri.lineTo(g.right(), g.top() + 1);
                tri.lineTo(g.center().x(), g.bottom() - 1);
            }
            tri.closeSubpath();
            p.fillPath(tri, palette().color(QPalette::ButtonText));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    };
    drawButton(CSizingControlBarG::HT_CLOSE, false);
    if (lay.hasCollapse)
        drawButton(CSizingControlBarG::HT_COLLAPSE, m_pBar->IsCollapsed());
}

void CCaptionBand::mousePressEvent(QMouseEvent* e)
{
    const int hit = e->button() == Qt::LeftButton ? HitTest(e->position().toPoint()) : 0;
    if (!hit) {
        e->ignore(); // dragging and docking are the dock widget's
        return;
    }
    m_nPushed = hit;
    m_nHot = hit;
    update();
    e->accept();
}

void CCaptionBand::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_nPushed) {
        e->ignore();
        return;
    }
    const int hit = HitTest(e->position().toPoint());
    const int pushed = m_nPushed;
    m_nPushed = 0;
    update();
    e->accept();
    if (hit == pushed)
        m_pBar->OnNcLButtonUp(hit, e->position().toPoint());
}

void CCaptionBand::mouseMoveEvent(QMouseEvent* e)
{
    const int hit = HitTest(e->position().toPoint());
    if (hit != m_nHot) {
        m_nHot = hit;
        update();
    }
    if (!m_nPushed)
        e->ignore();
}

void CCaptionBand::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click on a button is a click of its own: the collapse
    // button opened again at once, not swallowed as a double-click.
    mousePressEvent(e);
}

void CCaptionBand::leaveEvent(QEvent*)
{
    m_nHot = 0;
    update();
}
