/*
 * Draws horizontal sliders from bitmaps: one with a single thumb on the slider's own value, and
 * two for levels whose two or three thumbs are kept as separate points. SetUp stores the bitmap
 * ids and thumb size and loads the images; a palette change loads them again, because they are
 * mapped to the button colour. In the level sliders a press picks the nearest thumb, and drags and
 * arrow keys go through MoveActive, which holds that thumb against its neighbours before the
 * parent is notified and the slider repainted. A level thumb's x is its level, and the pointer is
 * taken to be 5 pixels to the right of it.
 */
#include "controls/image_slider.h"

#include <algorithm>
#include <cstdlib>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/control_bitmaps.h"

// ---------------------------------------------------------------- CImageSlider

CImageSlider::CImageSlider(QWidget* parent) : CTrackSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so each paintEvent must fill the whole rect
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CImageSlider::SetUp(UINT channelId, UINT thumbId, UINT thumbDragId, UINT thumbFocusId, int margin,
                         int thumbTop, int bitmapFlag, int thumbWidth, int thumbHeight)
{
    // LoadBitmaps sets this flag only when there is a channel to load, so a channel from an
    // earlier SetUp has to be forgotten here.
    m_bChannelLoaded = false;
    m_nChannelId = channelId;
    m_nThumbId = thumbId;
    m_nThumbDragId = thumbDragId;
    m_nThumbFocusId = thumbFocusId;
    m_nBitmapFlag = bitmapFlag;
    m_nThumbWidth = thumbWidth;
    m_nThumbHeight = thumbHeight;
    LoadBitmaps();
    m_nMargin = margin;
    m_sizeThumb = QSize(thumbWidth, thumbHeight);
    m_ptThumb = QPoint(margin, thumbTop);
    m_bUseBitmaps = bitmapFlag != 0;
    update();
}

QColor CImageSlider::Face() const { return palette().color(QPalette::Button); }

void CImageSlider::LoadBitmaps()
{
    m_sizeThumb = QSize(m_nThumbWidth, m_nThumbHeight);
    const QColor face = Face();
    // A channel bitmap needs an id and a flag of exactly 1. Without one, a non-zero flag makes
    // paintEvent draw a plain groove instead.
    if (m_nChannelId != 0 && m_nBitmapFlag == 1) {
        m_bmpChannelMapped = LoadMappedBitmap(m_nChannelId, face);
        m_sizeChannel = m_bmpChannelMapped.size();
        m_bChannelLoaded = !m_bmpChannelMapped.isNull();
    }
    // The thumbs load only while a reload is asked for: at the first call and after a palette
    // change.
    if (m_bReload) {
        m_bmpThumb = LoadMappedBitmap(m_nThumbId, face);
        m_bmpThumbDrag = LoadMappedBitmap(m_nThumbDragId, face);
        m_bmpThumbFocus = LoadMappedBitmap(m_nThumbFocusId, face);
        m_bReload = false;
    }
}

SliderGeometry CImageSlider::Geometry() const
{
    return SliderGeometry{ClientRect().width(), minimum(), maximum(), m_nMargin, m_sizeThumb.width()};
}

bool CImageSlider::SetPosFromPoint(QPoint point)
{
    const SliderGeometry g = Geometry();
    // The pointer is meant to hold the thumb by its middle: with an 11 wide thumb and margin 10, a
    // point at 100 gives 100 - (5 + 10) = 85. CImageSlider's paintEvent replaces this x with one
    // worked out from the value.
    m_ptThumb.setX(point.x() - (g.thumbWidth / 2 + g.margin));
    int pos = value();
    // True only when the value really changes; C2PtSlider moves its thumb and notifies only then.
    if (!g.PosFromX(point.x(), &pos) || pos == value()) return false;
    setValue(pos);
    return true;
}

void CImageSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Face());
    const QRect client = ClientRect();
    p.translate(client.topLeft());
    if (m_bChannelLoaded && m_bUseBitmaps) {
        p.drawImage(QPoint(0, 0), m_bmpChannelMapped);
    } else if (m_bUseBitmaps) {
        // The groove is set in by half a thumb at both ends. A client 200 wide with margin 10 and
        // an 11 wide thumb gets x1 = 15 and x2 = 200 - 10 - 5 - 1 = 184.
        const int tw2 = m_sizeThumb.width() / 2;
        const int x1 = m_nMargin + tw2, x2 = client.width() - m_nMargin - tw2 - 1;
        p.setPen(Qt::black);
        const QPoint groove[] = {{x1, 0}, {x1, 4}, {x2, 4}, {x2, 0}};
        p.drawPolyline(groove, 4);
    }
    // Derived from the value at every paint, so a setValue or a resize needs no update of the
    // point; only y is kept from SetUp.
    m_ptThumb.setX(Geometry().ThumbX(value()));
    const QImage& thumb = m_bDragging ? m_bmpThumbDrag : hasFocus() ? m_bmpThumbFocus : m_bmpThumb;
    // Draws the top left part of the bitmap at its own scale, so a larger bitmap is cropped, where
    // the level sliders stretch theirs.
    if (!thumb.isNull())
        p.drawImage(m_ptThumb, thumb, QRect(QPoint(0, 0), m_sizeThumb));
}

void CImageSlider::changeEvent(QEvent* event)
{
    QAbstractSlider::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Without this LoadBitmaps would keep thumbs mapped to the old colour. The call is
        // virtual, so the level sliders reload their own images through it.
        m_bReload = true;
        LoadBitmaps();
        update();
    }
}

// ---------------------------------------------------------------- shared thumb drawing

namespace {

// Picks nearest pixels and blends none, so a stretched thumb gains no in-between colours that
// would show in DrawThumb's AND mode. A null image or an empty size gives the image back as it is.
QImage Stretched(const QImage& img, QSize size)
{
    if (img.isNull() || size.isEmpty() || img.size() == size) return img;
    return img.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// In AND mode white pixels leave what is below them and black ones cover it, so overlapping thumbs
// stay visible through each other. The mode is put back for the next drawing.
void DrawThumb(QPainter& p, QPoint at, const QImage& img, bool andMode)
{
    if (img.isNull()) return;
    p.setCompositionMode(andMode ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_SourceOver);
    p.drawImage(at, img);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A thumb key: +1 or -1 for Ctrl+Tab and Ctrl+Shift+Tab in *choose, or the
// levels an arrow moves by in *step (ten with Shift); false for other keys.
bool ThumbKey(const QKeyEvent* e, int* choose, int* step)
{
    *choose = *step = 0;
    // Keypad is masked out so that the keypad's arrows count too, and Shift because it only sets
    // the direction or the size of the step.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab))
        *choose = e->key() == Qt::Key_Backtab || shift ? -1 : 1;
    else if (!mods && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Up))
        *step = shift ? -10 : -1;
    else if (!mods && (e->key() == Qt::Key_Right || e->key() == Qt::Key_Down))
        *step = shift ? 10 : 1;
    return *choose || *step;
}

} // namespace

// ---------------------------------------------------------------- C2PtSlider

C2PtSlider::C2PtSlider(QWidget* parent) : CImageSlider(parent) {}

// The margin and thumb top reach only the inherited fields. m_ptLow and m_ptHigh stay as they are,
// and since MoveActive sets only x, their y has to come from the owner.
void C2PtSlider::SetUp(UINT lowId, UINT highId, int margin, int thumbTop, int, int thumbWidth, int thumbHeight)
{
    m_nLowId = lowId;
    m_nHighId = highId;
    m_nMargin = margin;
    m_nThumbWidth = thumbWidth;
    m_nThumbHeight = thumbHeight;
    m_sizeThumb = QSize(thumbWidth, thumbHeight);
    m_ptThumb = QPoint(margin, thumbTop);
    m_bReload = true;
    LoadBitmaps();
    update();
}

void C2PtSlider::LoadBitmaps()
{
    m_sizeThumb = QSize(m_nThumbWidth, m_nThumbHeight);
    m_bmpLow = Stretched(LoadMappedBitmap(m_nLowId, Face()), m_sizeThumb);
    m_bmpHigh = Stretched(LoadMappedBitmap(m_nHighId, Face()), m_sizeThumb);
    m_bReload = false;
}

void C2PtSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Face());
    p.translate(ClientRect().topLeft());
    // The active thumb is drawn last and with AND, so it lies on top while the other shows through
    // its white pixels.
    const bool lowActive = m_nActive == 1;
    DrawThumb(p, lowActive ? m_ptHigh : m_ptLow, lowActive ? m_bmpHigh : m_bmpLow, false);
    DrawThumb(p, lowActive ? m_ptLow : m_ptHigh, lowActive ? m_bmpLow : m_bmpHigh, true);
}

// Takes a client x and turns it into a level. With the high thumb at 100, an x of 60 puts the low
// thumb at 55, and an x of 98 or more puts it at 98, two levels short of the high one.
void C2PtSlider::MoveActive(int x)
{
    // The levels dialog reads the thumbs' x as levels: they never leave the range.
    if (m_nActive == 1) {
        int low;
        if (x <= 5) low = minimum();
        else if (x >= m_ptHigh.x() - 2) low = m_ptHigh.x() - 2;
        else low = x - 5;
        // Near the start the two-level gap can point below the range: with the high thumb at 1 and
        // a minimum of 0 it gives -1, which becomes 0 here.
        m_ptLow.setX(std::clamp(low, minimum(), maximum()));
    } else {
        int high;
        // The last 5 pixels lead straight to the maximum, as the first 5 lead the low thumb to the
        // minimum.
        if (x >= ClientRect().width() - 5) high = maximum();
        else if (x <= m_ptLow.x() + 2) high = m_ptLow.x() + 2;
        else high = x - 5;
        m_ptHigh.setX(std::clamp(high, minimum(), maximum()));
    }
}

void C2PtSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bDragging) {
        QAbstractSlider::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    m_bChanged = false;
    setFocus(Qt::MouseFocusReason);
    m_grab.Begin();
    const QPoint pt = ToClient(event->position().toPoint());
    if (SetPosFromPoint(pt)) {
        const int dLow = std::abs(pt.x() - m_ptLow.x());
        const int dHigh = std::abs(pt.x() - m_ptHigh.x());
        // A tie takes the low thumb: with thumbs at 40 and 60, a press at 50 is 10 from both. The
        // choice holds for the whole drag.
        m_nActive = dLow > dHigh ? 0 : 1;
        MoveActive(pt.x());
        m_bChanged = true;
        // Sent after the move, because the owner reads the points and the active thumb while it
        // handles the notification.
        NotifyParent(TB_THUMBTRACK);
    }
    repaint();
    event->accept();
}

void C2PtSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        QAbstractSlider::mouseMoveEvent(event);
        return;
    }
    const QPoint pt = ToClient(event->position().toPoint());
    if (SetPosFromPoint(pt)) {
        MoveActive(pt.x());
        m_bChanged = true;
        NotifyParent(TB_THUMBTRACK);
        repaint();
    }
    event->accept();
}

void C2PtSlider::keyPressEvent(QKeyEvent* event)
{
    int choose = 0, step = 0;
    if (!ThumbKey(event, &choose, &step)) {
        // Goes past QAbstractSlider, whose own key handling would change the slider's value.
        QWidget::keyPressEvent(event);
        return;
    }
    if (choose) {
        m_nActive = 1 - m_nActive;
    } else {
        // MoveActive takes a client x: the thumb's level plus its half width.
        MoveActive((m_nActive == 1 ? m_ptLow.x() : m_ptHigh.x()) + 5 + step);
        // Keys report TB_THUMBPOSITION and drags TB_THUMBTRACK, so the parent can tell them apart.
        NotifyParent(TB_THUMBPOSITION);
    }
    repaint();
    event->accept();
}

// ---------------------------------------------------------------- CMultiSlider

CMultiSlider::CMultiSlider(QWidget* parent) : CImageSlider(parent) {}

void CMultiSlider::SetUp(UINT blackId, UINT whiteId, UINT gammaId, int, int, int, int thumbWidth, int thumbHeight)
{
    m_nBlackId = blackId;
    m_nWhiteId = whiteId;
    m_nGammaId = gammaId;
    m_nThumbWidth = thumbWidth;
    m_nThumbHeight = thumbHeight;
    m_sizeThumb = QSize(thumbWidth, thumbHeight);
    m_bReload = true;
    LoadBitmaps();
    update();
}

void CMultiSlider::LoadBitmaps()
{
    m_sizeThumb = QSize(m_nThumbWidth, m_nThumbHeight);
    m_bmpBlack = Stretched(LoadMappedBitmap(m_nBlackId, Face()), m_sizeThumb);
    m_bmpWhite = Stretched(LoadMappedBitmap(m_nWhiteId, Face()), m_sizeThumb);
    m_bmpGamma = Stretched(LoadMappedBitmap(m_nGammaId, Face()), m_sizeThumb);
    m_bReload = false;
}

// Needed after each move of black or white. Dragging the gamma thumb changes only its x, so the
// owner has to bring m_dGamma up to date, or the next move of black or white places the thumb by
// the old value.
void CMultiSlider::RecalcGamma()
{
    m_ptGamma.setX(MultiSliderGammaX(m_ptBlack.x(), m_ptWhite.x(), m_dGamma, m_ptGamma.x()));
}

// The strip where the pointer counts. A client 266 wide gives x 5 to 260, which less the 5 pixels
// are the levels 0 to 255.
QRect CMultiSlider::InnerRect() const
{
    QRect r(QPoint(0, 0), ClientRect().size());
    r.setLeft(5);
    r.setRight(r.right() - 5);
    return r;
}

void CMultiSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Face());
    p.translate(ClientRect().topLeft());
    p.setPen(Qt::black);
    p.drawLine(5, 0, 259, 0);
    // All three use AND, so the order of drawing does not change the picture.
    DrawThumb(p, m_ptBlack, m_bmpBlack, true);
    DrawThumb(p, m_ptGamma, m_bmpGamma, true);
    DrawThumb(p, m_ptWhite, m_bmpWhite, true);
}

void CMultiSlider::MoveActive(int x)
{
    // Levels run from 0 to 255 here, whatever the slider's own range. The max and min calls in the
    // bounds keep std::clamp's lower bound from passing its upper one, which would be undefined.
    const int v = x - 5;
    switch (m_nActive) {
    case 0:
        m_ptBlack.setX(std::clamp(v, 0, std::max(0, m_ptWhite.x())));
        RecalcGamma();
        break;
    case 2:
        m_ptWhite.setX(std::clamp(v, std::min(m_ptBlack.x(), 255), 255));
        RecalcGamma();
        break;
    default:
        m_ptGamma.setX(std::clamp(v, m_ptBlack.x(), std::max(m_ptBlack.x(), m_ptWhite.x())));
        break;
    }
}

void CMultiSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = ToClient(event->position().toPoint());
    // A press outside the strip takes the focus but starts no drag.
    if (!InnerRect().contains(pt)) return;
    m_bDragging = true;
    m_grab.Begin();
    const int xs[3] = {m_ptBlack.x(), m_ptGamma.x(), m_ptWhite.x()};
    int best = 500;
    for (int i = 0; i < 3; ++i) {
        const int d = std::abs(pt.x() - xs[i]);
        // Only a strictly smaller distance wins, so a tie goes to the earlier thumb: with gamma
        // and white both at 200, gamma is taken.
        if (d < best) {
            best = d;
            m_nActive = i;
        }
    }
    MoveActive(pt.x());
    NotifyParent(TB_THUMBTRACK);
    repaint();
}

void CMultiSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = ToClient(event->position().toPoint());
    // Outside the strip the thumb stays at its last level, and the drag goes on when the pointer
    // comes back.
    if (!m_bDragging || !(event->buttons() & Qt::LeftButton) || !InnerRect().contains(pt)) {
        QAbstractSlider::mouseMoveEvent(event);
        return;
    }
    MoveActive(pt.x());
    NotifyParent(TB_THUMBTRACK);
    repaint();
    event->accept();
}

void CMultiSlider::keyPressEvent(QKeyEvent* event)
{
    int choose = 0, step = 0;
    if (!ThumbKey(event, &choose, &step)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (choose) {
        // Adding 3 keeps the remainder from going negative: from black, a step of -1 gives (0 + 3
        // - 1) % 3 = 2, white.
        m_nActive = (m_nActive + 3 + choose) % 3;
    } else {
        const int xs[3] = {m_ptBlack.x(), m_ptGamma.x(), m_ptWhite.x()};
        // The 5 cancels the one MoveActive takes off: black at 100 with Right passes 106 and lands
        // on 101.
        MoveActive(xs[m_nActive] + 5 + step);
        NotifyParent(TB_THUMBPOSITION);
    }
    repaint();
    event->accept();
}

void CMultiSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing ends the gesture without a notification of its own.
    m_grab.End();
    // End() makes no call back, so the drag flag has to be cleared here.
    m_bDragging = false;
    event->accept();
}
