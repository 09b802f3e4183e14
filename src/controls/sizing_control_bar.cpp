/*
 * Gives a dock widget a caption of its own, with a gradient, a fitted title and small buttons, and
 * handles floating, collapsing and dragging around it. The bar installs a CCaptionBand as its
 * title bar widget; the band paints and hit-tests itself through the bar's static layout, colour
 * and font functions, so both use the same geometry. Button clicks stop in the band and come back
 * through OnNcLButtonUp, while other mouse events are ignored there and travel on to the bar's
 * event(). The vertical title bar feature flag tells the band which way it lies, so it has to
 * follow each change of dock side. Create must run before the bar has a title, an object name and
 * a valid floating size.
 */
#include "controls/sizing_control_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "controls/window_keys_first.h"
#include "platform/fonts_qt.h"
#include "platform/wintypes_qt.h"

// One switch for all bars, read at each paint, so a change shows when a band is next repainted.
bool CSizingControlBarG::s_bGradientCaptions = true;

namespace {
// The kit's border around the bar's client area.
constexpr int kBorder = 1;
constexpr int kButton = 11;

QString TitleOf(const QWidget* w) { return w->windowTitle(); }
} // namespace

CSizingControlBarG::CSizingControlBarG(QWidget* parent) : QDockWidget(parent)
{
    // The face is settled once here; the band reads it at each paint.
    m_strCaptionFace = ChooseCaptionFace([](const QString& face) { return QFontDatabase::hasFamily(face); });
    m_pBand = new CCaptionBand(this);
    // With a title bar widget set, Qt leaves out the native window frame when the bar floats, so
    // this band serves both states.
    setTitleBarWidget(m_pBand);
    // The main window's shortcut keys act while a field of the panel has the focus.
    m_pWindowKeys = new CWindowKeysFirst(this, [this] { return parentWidget() ? parentWidget()->window() : nullptr; });
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateTitleOrientation(); });
    // Floating brings back the size kept in m_szFloat, including one that ToggleCollapse stored
    // while the bar was docked. Before Create that size is invalid and is skipped.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        UpdateTitleOrientation();
        if (floating && m_szFloat.isValid())
            resize(m_szFloat);
    });
}

CSizingControlBarG::~CSizingControlBarG() = default;

// Attaches the bar to its main window and sets its title and first sizes, without choosing a dock
// area. It fails only without a parent. barId goes into the object name, so it must be unique
// among the window's bars and stay the same between runs, or a saved layout will not find the bar.
BOOL CSizingControlBarG::Create(const QString& title, QMainWindow* parent, QSize defaultSize, BOOL /*gripper*/,
                                UINT barId, DWORD /*style*/)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    setWindowTitle(title);
    m_szDefault = defaultSize;
    m_szFloat = defaultSize;
    // The layout is saved and restored by object name.
    setObjectName(QStringLiteral("Bar-%1").arg(barId));
    resize(defaultSize);
    return TRUE;
}

void CSizingControlBarG::moveEvent(QMoveEvent* e)
{
    QDockWidget::moveEvent(e);
    // A docked bar's position is relative to the main window, so only floating positions are
    // remembered. The double-click in event() hands the last one on.
    if (isFloating()) {
        m_ptFloat = pos();
        m_bFloatedOnce = true;
    }
}

// Asks the main window for the dock area. A bar with no QMainWindow as its direct parent, or in no
// area, counts as floating. The const_cast is needed because dockWidgetArea takes a non-const
// pointer.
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

// Bars docked at the top or bottom carry their caption on the left edge, turned upright. Only that
// one feature bit changes, so the other dock features stay as they were set. The band reads the
// bit rather than the side.
void CSizingControlBarG::UpdateTitleOrientation()
{
    const Side side = CurrentSide();
    const bool vertical = side == Side::Top || side == Side::Bottom;
    setFeatures(vertical ? (features() | QDockWidget::DockWidgetVerticalTitleBar)
                         : (features() & ~QDockWidget::DockWidgetVerticalTitleBar));
    if (m_pBand)
        m_pBand->update();
}

// Cuts the border and the caption strip off the window and places the band and the buttons by
// fixed distances from the client's edge. For a floating window 200 wide, the inner right edge is
// 199, the close button starts at x 187 and the collapse button at 169.
CSizingControlBarG::CaptionLayout CSizingControlBarG::CalcCaptionLayout(QRect window, Side side)
{
    CaptionLayout out;
    // Win32-style rectangle edges (right and bottom exclusive).
    int left = window.left() + kBorder, top = window.top() + kBorder;
    // Built from left plus width because QRect::right() is the last column, one less than the
    // exclusive edge wanted here.
    int right = window.left() + window.width() - kBorder, bottom = window.top() + window.height() - kBorder;
    out.leftBand = side == Side::Top || side == Side::Bottom;
    QPoint close;
    // The band takes the caption's whole thickness, so that the title's
    // letters fit whole at a size that reads.
    if (out.leftBand) {
        left += kCaptionSize;
        close = QPoint(left - 13, top);
        const int bl = left - 13;
        out.band = Ltrb(bl, top, bl + kCaptionSize, bottom);
    } else {
        top += kCaptionSize;
        close = QPoint(right - 12, top - 13);
        const int bt = top - 13;
        out.band = Ltrb(left, bt, right, bt + kCaptionSize);
    }
    out.client = Ltrb(left, top, right, bottom);
    // The button origins are relative to the window's corner, while band and client stay in the
    // coordinates passed in. The two agree only for a window at (0, 0), which is what the band
    // passes.
    out.closeOrigin = close - window.topLeft();
    out.hasCollapse = side == Side::Floating;
    if (out.hasCollapse)
        out.collapseOrigin = out.closeOrigin - QPoint(18, 0);
    return out;
}

// Splits the band into up to 64 strips, each of one colour mixed in whole numbers. Strip i takes
// i/64 of the end colour, so the last strip stops just short of it: a channel going from 0 to 255
// ends at 251.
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
            // A left band runs from the bottom up, in the direction its title reads.
            const int y0 = bandBottom - (i + 1) * h / 64, y1 = bandBottom - i * h / 64;
            r = QRect(band.left(), y0, w, y1 - y0);
        } else {
            // Each strip ends where the next begins, so rounding leaves no gap or overlap: at
            // width 100 the first two cover 0..1 and 1..3, right edges excluded.
            const int x0 = band.left() + i * w / 64, x1 = band.left() + (i + 1) * w / 64;
            r = QRect(x0, band.top(), x1 - x0, h);
        }
        (void)bandRight;
        // A band shorter than 64 pixels yields empty strips, which are dropped.
        if (r.width() > 0 && r.height() > 0)
            out.push_back({r, c});
    }
    return out;
}

// The font lookup is passed in, so the choice itself does not depend on the font database. Arial
// is returned without being looked up.
QString CSizingControlBarG::ChooseCaptionFace(const std::function<bool(const QString&)>& hasFamily)
{
    return hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : QStringLiteral("Arial");
}

// Flips the collapsed flag and gives the bar the height cy, which the caller picks for the new
// state. The width comes from m_szRemembered: a floating bar of 240 x 300 collapses to 240 x cy,
// and a later expand returns to width 240 even if the bar was widened in between.
void CSizingControlBarG::ToggleCollapse(int cy)
{
    m_bCollapsed = !m_bCollapsed;
    const bool floating = isFloating();
    // Before any collapse the remembered size is the current floating size,
    // so an expand that comes first still has a sensible width.
    if (!m_szRemembered.isValid())
        m_szRemembered = floating ? size() : m_szFloat;
    // Taken before the resize below, while the bar still has its full size.
    if (floating && m_bCollapsed)
        m_szRemembered = size();
    // A docked bar is not resized here; the new size waits until it next floats.
    m_szFloat = QSize(m_szRemembered.width(), cy);
    if (floating)
        resize(m_szFloat);
    show();
}

namespace {

// The rows (from the top of a line drawn at baseline) that the title's
// letters ink as the font draws them, hinting included.
std::pair<int, int> InkRows(const QFont& font, const QString& title)
{
    const QFontMetrics fm(font);
    // Two spare rows above and below the line catch ink that goes slightly beyond the font's
    // metrics.
    const int h = fm.height() + 4;
    QImage img(std::max(1, fm.horizontalAdvance(title) + 4), h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(2, 2 + fm.ascent()), title);
    }
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    }
    // A title without ink, such as spaces, gives an empty range whose height works out as 0.
    if (first < 0)
        return {0, -1};
    // With an ascent of 12 the baseline lies at row 14, so ink that starts at row 5 gives -9.
    return {first - 2 - fm.ascent(), last - 2 - fm.ascent()}; // relative to the baseline
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white: each channel is made
// linear before weighting.
double Luminance(QColor c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

// c moved toward target by t (0: c, 1: target).
QColor Toward(QColor c, QColor target, double t)
{
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(c.red(), target.red()), mix(c.green(), target.green()), mix(c.blue(), target.blue()));
}

} // namespace

// Draws the title at falling pixel sizes, measures the rows it really inks, and stops at the first
// size that fits. The result depends on the letters, so two titles can get different sizes in
// bands of the same thickness. The baseline returned counts from the band's top, or from its left
// edge when the band is upright.
CSizingControlBarG::CaptionText CSizingControlBarG::CaptionTextFor(const QString& face, const QString& title,
                                                                   int thickness)
{
    // Hangul glyphs fill their whole em and more: the largest pixel size
    // whose ink fits the band, drawn crisp (small antialiased Hangul blurs
    // into the band), centred across it.
    CaptionText out;
    out.font = QFont(face);
    out.font.setStyleStrategy(QFont::NoAntialias);
    out.font.setHintingPreference(QFont::PreferFullHinting);
    // An empty title has no ink to measure, so a sample syllable takes its place.
    const QString sample = title.isEmpty() ? QStringLiteral("가") : title;
    // Starting at 6 or more makes the loop run at least once, so a size and baseline are set even
    // for a band of no thickness. If 6 pixels is still too tall, that size is kept and the
    // painter's clip cuts it.
    for (int px = std::max(6, thickness); px >= 6; --px) {
        out.font.setPixelSize(px);
        const auto [top, bottom] = InkRows(out.font, sample);
        const int ink = bottom - top + 1;
        // With thickness 13 and ink from -9 to 1, ink is 11 and the baseline 10: the letters fill
        // rows 1..11 with one row free on each side. An odd spare row goes above.
        out.baseline = (thickness - ink + 1) / 2 - top;
        if (ink <= thickness)
            break;
    }
    return out;
}

// The WCAG contrast ratio, from 1 for equal luminance to 21 for black on white; the order of the
// colours does not matter.
double CSizingControlBarG::ContrastRatio(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Moves the band towards black or white in steps of 2 percent until its worst strip reaches
// kCaptionContrast against the text. The text colour is never changed. Step 0 is the palette's own
// band, so a combination that already reads well is left alone.
CSizingControlBarG::CaptionColors CSizingControlBarG::CaptionColorsFor(QColor highlight, QColor highlightedText,
                                                                       bool gradient)
{
    // Light text wants a dark band, dark text a light one; the band keeps
    // its hue and its gradient while it moves.
    const bool lightText = Luminance(highlightedText) > 0.179;
    const QColor target = lightText ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const QColor end0 = gradient ? highlight.lighter(170) : highlight;
    CaptionColors out{highlight, end0, highlightedText};
    for (int step = 0; step <= 50; ++step) {
        const double t = step / 50.0;
        out.start = Toward(highlight, target, t);
        out.end = Toward(end0, target, t);
        double worst = 21;
        // Measures the colours that are really painted. Over 64 pixels every strip is one pixel
        // wide, so none is dropped as empty.
        for (const Slice& s : CaptionSlices(QRect(0, 0, 64, 1), false, out.start, out.end, gradient))
            worst = std::min(worst, ContrastRatio(s.color, out.text));
        if (worst >= kCaptionContrast)
            break;
    }
    return out;
}

// Collapses only a bar that is marked expanded and stands at exactly its natural height; otherwise
// it expands. With a natural height of 300, an expanded bar at 300 collapses, one dragged to 260
// goes back to 300 and stays expanded, and a collapsed one returns to 300. The flag is read and
// written, so it must be set beforehand and not null.
int CSizingControlBarG::CollapseHeight(int natural, int currentHeight, bool* expanded)
{
    if (*expanded && currentHeight == natural) {
        *expanded = false;
        return kCollapsedHeight;
    }
    *expanded = true;
    return natural;
}

// CollapseHeight updates m_bExpanded while the argument is worked out, so by the time
// ToggleCollapse runs the new state is settled. natural is compared with height(), so it must be
// the height of the whole bar, caption included.
void CSizingControlBarG::CollapseOrExpand(int natural)
{
    ToggleCollapse(CollapseHeight(natural, height(), &m_bExpanded));
    // ToggleCollapse flips the flag; a bar given its natural height back
    // from some other height is expanded all the same.
    SetCollapsed(!m_bExpanded);
    if (m_pBand)
        m_pBand->update();
}

// Takes a point in the bar's coordinates and maps it into the band's; 0 means no button, or no
// caption shown.
int CSizingControlBarG::CaptionHitTest(QPoint pt) const
{
    if (!ShowsCaption() || !m_pBand)
        return 0;
    return m_pBand->HitTest(m_pBand->mapFrom(this, pt));
}

void CSizingControlBarG::OnNcLButtonUp(int hitCode, QPoint /*pt*/)
{
    // Only the close button acts here; a hit on the collapse button passes without effect. Hiding
    // keeps the bar and its remembered sizes for the next show.
    if (hitCode == HT_CLOSE)
        hide();
}

bool CSizingControlBarG::CanPlaceFloatingWindows()
{
    // Compared by prefix because Qt's Wayland plugins can have longer names, such as wayland-egl.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool CSizingControlBarG::event(QEvent* e)
{
    // A Wayland client cannot move its own window, and the dock widget's
    // drag does just that: a drag on the floating caption hands the move to
    // the compositor, as its own title bars do. A press alone stays ours, so
    // that a double-click still docks the bar.
    if (isFloating() && m_pBand && !CanPlaceFloatingWindows()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton && m_pBand->geometry().contains(me->position().toPoint())) {
                // Returning true keeps the press from QDockWidget, which would otherwise start its
                // own drag. Presses on the caption's buttons do not get this far, as the band
                // accepts them.
                m_ptSystemMovePress = me->position().toPoint();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            if (!m_ptSystemMovePress)
                break;
            const auto* me = static_cast<QMouseEvent*>(e);
            if (!(me->buttons() & Qt::LeftButton)) {
                // The button is no longer down, so its release went elsewhere and the press is
                // forgotten.
                m_ptSystemMovePress.reset();
            } else if ((me->position().toPoint() - *m_ptSystemMovePress).manhattanLength()
                       >= QApplication::startDragDistance()) {
                // Cleared before the move starts: the compositor takes over the pointer, and the
                // release may never arrive here.
                m_ptSystemMovePress.reset();
                if (windowHandle())
                    windowHandle()->startSystemMove();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Without a remembered press the release belongs to the dock widget.
            if (!m_ptSystemMovePress)
                break;
            m_ptSystemMovePress.reset();
            return true;
        default:
            break;
        }
    }
    // The dock widget's own double-click floats the bar where its docked
    // place lies in the window, which is the screen's corner for the first
    // float: over the frame's menu bar.
    if (e->type() == QEvent::MouseButtonDblClick && !isFloating()) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && m_pBand && m_pBand->geometry().contains(me->position().toPoint())
            && (features() & DockWidgetFloatable)) {
            // Both values are copied before setFloating, because the move it causes runs
            // moveEvent, which overwrites them. On the first float hadPlace is false and lastPlace
            // means nothing.
            const bool hadPlace = m_bFloatedOnce;
            const QPoint lastPlace = m_ptFloat;
            setFloating(true);
            emit floatedByDoubleClick(hadPlace, lastPlace);
            return true;
        }
    }
    // Repeated at each show, so that fields added to the panel after the constructor ran are there
    // to be found.
    if (e->type() == QEvent::Show)
        m_pWindowKeys->WatchAll(this);
    const bool r = QDockWidget::event(e);
    // The band draws the title itself, so it needs a repaint when the title changes.
    if (e->type() == QEvent::WindowTitleChange && m_pBand)
        m_pBand->update();
    return r;
}

// ---------------------------------------------------------------- caption band

CCaptionBand::CCaptionBand(CSizingControlBarG* bar) : QWidget(bar), m_pBar(bar)
{
    // Without tracking, moves arrive only while a button is held and the hover look would not
    // appear.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

QSize CCaptionBand::sizeHint() const
{
    // The thickness is read from the height for a top band and from the width
    // for a left band; one square hint serves both.
    return QSize(CSizingControlBarG::kCaptionSize, CSizingControlBarG::kCaptionSize);
}

// Runs the same layout as paintEvent, so a button is hit exactly where it is drawn. Right stands
// for either side dock, since both have the same horizontal caption without a collapse button. A
// button that is not present gives a null rectangle, which contains no point and which drawButton
// skips.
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

// 0 stands for no button here and in m_nPushed and m_nHot, so no HT_ code in use may be 0.
int CCaptionBand::HitTest(QPoint pt) const
{
    if (ButtonRect(CSizingControlBarG::HT_CLOSE).contains(pt))
        return CSizingControlBarG::HT_CLOSE;
    if (ButtonRect(CSizingControlBarG::HT_COLLAPSE).contains(pt))
        return CSizingControlBarG::HT_COLLAPSE;
    return 0;
}

// Paints the strips first, then the title, then the buttons, which must come last to cover a title
// that runs under them on a left band.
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
    // The Active colour group is named outright, so the band looks the same whether or not its
    // window is active.
    const auto colors = CSizingControlBarG::CaptionColorsFor(palette().color(QPalette::Active, QPalette::Highlight),
                                                             palette().color(QPalette::Active, QPalette::HighlightedText),
                                                             CSizingControlBarG::s_bGradientCaptions);
    for (const auto& s : CSizingControlBarG::CaptionSlices(lay.band, lay.leftBand, colors.start, colors.end,
                                                           CSizingControlBarG::s_bGradientCaptions))
        p.fillRect(s.rect, s.color);

    const QString title = TitleOf(m_pBar);
    const int thickness = lay.leftBand ? lay.band.width() : lay.band.height();
    const CSizingControlBarG::CaptionText text = CSizingControlBarG::CaptionTextFor(MapFontFace(m_pBar->m_strCaptionFace), title, thickness);
    p.setFont(text.font);
    p.setPen(colors.text);
    p.save();
    if (lay.leftBand) { // reading upwards from the band's bottom
        p.setClipRect(lay.band);
        // The clip is set before the turn, while coordinates are still the widget's. After
        // rotating by -90 the letters' tops point left, so the baseline offset counts from the
        // band's left edge.
        p.translate(lay.band.left() + text.baseline, lay.band.bottom() - 3);
        p.rotate(-90);
        p.drawText(QPoint(0, 0), title);
    } else {
        // The 30 pixels keep the title off the buttons: in a band widget 200 wide the clip ends
        // just before x 169, where the collapse button starts.
        p.setClipRect(QRect(lay.band.left(), lay.band.top(), lay.band.width() - 30, lay.band.height()));
        p.drawText(QPoint(lay.band.left() + 3, lay.band.top() + text.baseline), title);
    }
    p.restore();

    auto drawButton = [&](int code, bool collapsed) {
        const QRect r = ButtonRect(code);
        if (r.isNull())
            return;
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // A pressed button looks sunk only while the pointer is over it, and no button lights up
        // while another is held.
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
        // Three pixels off each side of the 11-pixel button leave a 5 x 5 box for the sign.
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
        // Switched off again so that the next button's edge lines stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
    };
    drawButton(CSizingControlBarG::HT_CLOSE, false);
    if (lay.hasCollapse)
        drawButton(CSizingControlBarG::HT_COLLAPSE, m_pBar->IsCollapsed());
}

void CCaptionBand::mousePressEvent(QMouseEvent* e)
{
    // Other mouse buttons count as a miss and go on to the dock widget.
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
    // The pushed state is cleared and the event accepted before the bar acts, since the action may
    // hide this band. A release away from the pressed button only cancels the press.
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
    // While a button is held the move stays accepted, so pulling off it does not drag the bar.
    if (!m_nPushed)
        e->ignore();
}

// Away from the buttons mousePressEvent ignores the event, so it reaches the bar, where a
// double-click floats or docks it.
void CCaptionBand::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click on a button is a click of its own: the collapse
    // button opened again at once, not swallowed as a double-click.
    mousePressEvent(e);
}

void CCaptionBand::leaveEvent(QEvent*)
{
    // m_nPushed is left alone, because a press lasts until its release.
    m_nHot = 0;
    update();
}
