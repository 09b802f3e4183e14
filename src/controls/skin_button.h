// Owner-drawn bitmap button: push button, check box or radio button whose
// faces are bitmaps, optionally shaped by a mask.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QRegion>

#include "platform/wintypes.h"

class CSkinButton;

enum : int { SKIN_PUSH = 0, SKIN_CHECKBOX = 2, SKIN_RADIO = 4 };
// Classic button styles that Create reads.
enum : UINT {
    BS_PUSHBUTTON = 0x0,
    BS_AUTOCHECKBOX = 0x3,
    BS_AUTORADIOBUTTON = 0x9,
    WS_VISIBLE = 0x10000000,
};
// Draw styles.
enum : int { SKIN_DRAW_TOPLEFT = 0, SKIN_DRAW_STRETCH = 1, SKIN_DRAW_TILE = 2 };

// The kind a style gives: both lowest bits set is a check box, bits 0 and 3
// a radio button, anything else a push button.
int SkinKindFromStyle(UINT style);
// The shape of a mask: every pixel that is not pure white.
QRegion SkinRegionFromMask(const QImage& mask);
// An image drawn into a rectangle of `size` with a draw style: at the
// top-left in its own size, stretched, or tiled.
QImage SkinPlaceImage(const QImage& image, QSize size, int drawStyle);

// The radio buttons that exclude each other (a dialog group). A button that
// becomes checked posts an uncheck to every other member.
class CSkinButtonGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Add(CSkinButton* button);
    QList<QPointer<CSkinButton>> Members() const { return m_members; }

private:
    QList<QPointer<CSkinButton>> m_members;
};

class CSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CSkinButton(int kind = SKIN_PUSH, QWidget* parent = nullptr);

    // Creates the button over the region's bounding box with its top-left at
    // (x, y); the kind comes from the style. A non-rectangular region shapes
    // the button.
    BOOL Create(const QString& caption, UINT style, int x, int y, const QRegion& region, QWidget* parent,
                UINT id);
    // Images by bitmap id (0 = none; a disabled id of 0 uses the normal image).
    void SetSkin(UINT normal, UINT down, UINT hover, UINT disabled, UINT focus, UINT mask, int drawStyle,
                 BOOL border, int margin);
    // The same with images in hand.
    void SetSkinImages(const QImage& normal, const QImage& down, const QImage& hover, const QImage& disabled,
                       const QImage& focus, const QImage& mask, int drawStyle, BOOL border, int margin);

    void SetCheck(int state);
    int GetCheck() const { return m_bChecked ? 1 : 0; }
    int Kind() const { return m_nKind; }
    void SetGroup(CSkinButtonGroup* group);
    QRegion SkinRegion() const { return m_region; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum { IMG_NORMAL, IMG_DOWN, IMG_DISABLED, IMG_MASK, IMG_HOVER, IMG_FOCUS, IMG_COUNT };
    void MapImages();
    void OnGroupUncheck();
    void DrawImage(QPainter& p, const QImage& image);
    void ToggleFromUser();

    bool m_bChecked = false;
    int m_nKind = SKIN_PUSH;
    bool m_bHovered = false;
    QImage m_raw[IMG_COUNT];
    QImage m_img[IMG_COUNT];
    int m_nMargin = 0;
    QColor m_textColor;
    QRegion m_region;
    bool m_bBorder = false;
    int m_nDrawStyle = SKIN_DRAW_STRETCH;
    UINT m_nID = 0;
    QPointer<CSkinButtonGroup> m_pGroup;
};
