/*
 * Draws a button whose faces are bitmaps and keeps a checked state of its own, separate from the
 * one in QAbstractButton. The raw images are kept and recoloured copies are made from them for the
 * current palette; painting picks a copy by state, fits it to the widget and cuts it by the mask.
 * The mask also gives the widget its shape and its click area. User input changes the checked
 * state before the base class handles the event, and a radio button that becomes checked posts an
 * uncheck to the rest of its group.
 */
#include "controls/skin_button.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "controls/control_bitmaps.h"

int SkinKindFromStyle(UINT style)
{
    // The check box test comes first, so a style with bits 0, 1 and 3 set (0xB) is a check box.
    // 0x9 & 0x3 is 1, so a plain radio style falls through to the next test.
    if ((style & 0x3) == 0x3) return SKIN_CHECKBOX;
    if ((style & 0x9) == 0x9) return SKIN_RADIO;
    return SKIN_PUSH;
}

QRegion SkinRegionFromMask(const QImage& mask)
{
    QRegion region;
    if (mask.isNull()) return region;
    // RGB32 gives one QRgb per pixel, which the cast below relies on; the comparisons drop the top
    // byte.
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < m.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        int x = 0;
        // Each pass skips a white run and then adds the following non-white run as a rectangle one
        // pixel high. A row of white, black, black, white adds x = 1 with width 2. The width test
        // below keeps a row that ends in white from adding an empty rectangle.
        while (x < m.width()) {
            while (x < m.width() && (row[x] & 0xFFFFFFu) == 0xFFFFFFu) ++x;
            const int start = x;
            while (x < m.width() && (row[x] & 0xFFFFFFu) != 0xFFFFFFu) ++x;
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

QImage SkinPlaceImage(const QImage& image, QSize size, int drawStyle)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Returning here also keeps the tile loops from running forever, since a null image would give
    // them a step of 0.
    if (image.isNull() || size.isEmpty()) return out;
    QPainter p(&out);
    switch (drawStyle) {
    case SKIN_DRAW_TILE:
        for (int y = 0; y < size.height(); y += image.height())
            for (int x = 0; x < size.width(); x += image.width()) p.drawImage(QPoint(x, y), image);
        break;
    case SKIN_DRAW_STRETCH:
        p.drawImage(QRect(QPoint(0, 0), size), image);
        break;
    default:
        p.drawImage(QPoint(0, 0), image);
        break;
    }
    return out;
}

// ---------------------------------------------------------------- group

void CSkinButtonGroup::Add(CSkinButton* button)
{
    // Refusing duplicates means a member gets one uncheck per change.
    if (button && !m_members.contains(button)) m_members.append(button);
}

// ---------------------------------------------------------------- button

CSkinButton::CSkinButton(int kind, QWidget* parent) : QAbstractButton(parent), m_nKind(kind)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    m_textColor = palette().color(QPalette::ButtonText);
}

BOOL CSkinButton::Create(const QString& caption, UINT style, int x, int y, const QRegion& region,
                         QWidget* parent, UINT id)
{
    // Reparenting hides a widget and resets its position, so it comes before the geometry and the
    // visibility are set.
    if (parent != parentWidget()) setParent(parent);
    m_nKind = SkinKindFromStyle(style);
    m_nID = id;
    setText(caption);
    const QRect box = region.boundingRect();
    setGeometry(x, y, box.width(), box.height());
    if (region.rectCount() > 1) {
        // The region moves to widget coordinates: a bounding box starting at (10, 20) is shifted
        // by (-10, -20), wherever x and y place the button.
        m_region = region.translated(-box.topLeft());
        setMask(m_region);
    }
    setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

void CSkinButton::SetSkin(UINT normal, UINT down, UINT hover, UINT disabled, UINT focus, UINT mask,
                          int drawStyle, BOOL border, int margin)
{
    const QImage n = LoadBitmapRes(normal);
    SetSkinImages(n, LoadBitmapRes(down), LoadBitmapRes(hover), disabled ? LoadBitmapRes(disabled) : n,
                  LoadBitmapRes(focus), LoadBitmapRes(mask), drawStyle, border, margin);
}

void CSkinButton::SetSkinImages(const QImage& normal, const QImage& down, const QImage& hover,
                                const QImage& disabled, const QImage& focus, const QImage& mask, int drawStyle,
                                BOOL border, int margin)
{
    m_raw[IMG_NORMAL] = normal;
    m_raw[IMG_DOWN] = down;
    m_raw[IMG_DISABLED] = disabled.isNull() ? normal : disabled;
    m_raw[IMG_MASK] = mask;
    m_raw[IMG_HOVER] = hover;
    m_raw[IMG_FOCUS] = focus;
    m_nDrawStyle = std::clamp(drawStyle, 0, 2);
    m_bBorder = border != FALSE;
    m_nMargin = std::max(0, margin);
    // Needs the raw images above to be in place, since it rebuilds every drawn image from them.
    MapImages();
    if (!mask.isNull()) {
        m_region = SkinRegionFromMask(mask);
        if (m_nDrawStyle == SKIN_DRAW_TOPLEFT) resize(mask.size());
        setMask(m_region);
    }
    update();
}

void CSkinButton::MapImages()
{
    // The faces' light grey follows the button colour of the palette.
    const QRgb face = palette().color(QPalette::Button).rgb();
    // Mapping starts from the raw images each time, because an already recoloured copy no longer
    // holds the grey to replace. The mask stays unmapped so that its white pixels still compare as
    // white.
    for (int i = 0; i < IMG_COUNT; ++i)
        m_img[i] = i == IMG_MASK ? m_raw[i] : MapBitmapColor(m_raw[i], kMappedGrey, face);
}

void CSkinButton::SetGroup(CSkinButtonGroup* group)
{
    m_pGroup = group;
    if (group) group->Add(this);
}

void CSkinButton::SetCheck(int state)
{
    // A push button never becomes checked, whatever state is passed; for the other kinds any
    // nonzero state counts as checked.
    m_bChecked = m_nKind != SKIN_PUSH && state != 0;
    if (m_bChecked && m_nKind == SKIN_RADIO && m_pGroup) {
        for (const QPointer<CSkinButton>& other : m_pGroup->Members())
            if (other && other != this)
                QMetaObject::invokeMethod(other, [b = other] { if (b) b->OnGroupUncheck(); }, Qt::QueuedConnection);
    }
    update();
}

void CSkinButton::OnGroupUncheck()
{
    // Clears the flag directly and posts nothing, so an uncheck does not spread further through
    // the group.
    if (m_bChecked) {
        m_bChecked = false;
        update();
    }
}

void CSkinButton::ToggleFromUser()
{
    // A check box flips, while a radio button is only ever switched on by the user.
    if (m_nKind == SKIN_CHECKBOX) SetCheck(!m_bChecked);
    else if (m_nKind == SKIN_RADIO) SetCheck(TRUE);
}

bool CSkinButton::hitButton(const QPoint& pos) const
{
    // An empty region means no shape was set, so the whole rectangle takes clicks.
    return m_region.isEmpty() ? rect().contains(pos) : m_region.contains(pos);
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (m_bHovered) {
        m_bHovered = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Runs before the base class, which clears the down state and emits clicked; slots on that
    // signal therefore already read the new GetCheck value. A release outside the shape changes
    // nothing.
    if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
        ToggleFromUser();
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    // The check changes on the press, while the base class emits clicked on the release.
    // Auto-repeat is ignored, or a held key would keep flipping a check box.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) ToggleFromUser();
    QAbstractButton::keyPressEvent(event);
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!isDown()) {
        m_bHovered = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_bHovered = false;
    update();
}

void CSkinButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        MapImages();
        update();
    }
}

void CSkinButton::DrawImage(QPainter& p, const QImage& image)
{
    // Image and mask are placed with the same size and style, so their pixels line up one to one
    // below.
    QImage placed = SkinPlaceImage(image, size(), m_nDrawStyle);
    if (!m_img[IMG_MASK].isNull()) {
        // White mask pixels keep what lies beneath.
        const QImage mask = SkinPlaceImage(m_img[IMG_MASK], size(), m_nDrawStyle).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < placed.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(placed.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < placed.width(); ++x)
                if ((m[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x] = 0;
        }
    }
    p.drawImage(QPoint(0, 0), placed);
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    // The text is inset by the margin plus 2 on both sides: with a margin of 3, a 50 pixel wide
    // button leaves 40 for the caption.
    QRect textRect = rect().adjusted(m_nMargin + 2, 0, -(m_nMargin + 2), 0);
    const QString caption = text();
    // A checked button is drawn like a held one, so it shows no hover or focus image.
    const bool pressed = isDown() || m_bChecked;

    auto faceOr = [&](const QImage& img) {
        if (img.isNull()) p.fillRect(rect(), face);
        else DrawImage(p, img);
    };
    if (!isEnabled()) {
        faceOr(m_img[IMG_DISABLED]);
        if (m_bBorder) qDrawWinButton(&p, rect(), palette(), false);
        // The light copy goes first and the disabled colour is drawn over it one pixel up and
        // left, which makes the caption look engraved.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
        p.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect.translated(-1, -1), Qt::AlignCenter | Qt::TextSingleLine, caption);
        return;
    }
    if (pressed) {
        faceOr(m_img[IMG_DOWN]);
        textRect.translate(1, 1);
        if (m_bBorder) qDrawWinButton(&p, rect(), palette(), true);
    } else {
        const QImage* img = &m_img[IMG_NORMAL];
        // Hover wins over focus, and both are used only when there is a normal image; without one
        // the plain palette face is drawn.
        if (!img->isNull()) {
            if (m_bHovered && !m_img[IMG_HOVER].isNull()) img = &m_img[IMG_HOVER];
            else if (hasFocus() && !m_img[IMG_FOCUS].isNull()) img = &m_img[IMG_FOCUS];
        }
        faceOr(*img);
        if (m_bBorder) qDrawWinButton(&p, rect(), palette(), false);
    }
    // A margin of 0 turns the focus frame off.
    if (hasFocus() && m_nMargin > 0) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect().adjusted(m_nMargin, m_nMargin, -m_nMargin, -m_nMargin);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
    p.setPen(m_textColor);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
}
