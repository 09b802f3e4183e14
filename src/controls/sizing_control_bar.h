// Base of every docking panel of the main frame: a dock widget with its own
// caption band (title, close button and, while floating, a collapse button).
#pragma once

#include <QColor>
#include <QDockWidget>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "platform/wintypes.h"

class QMainWindow;
class CCaptionBand;
class CWindowKeysFirst;

class CSizingControlBarG : public QDockWidget {
    Q_OBJECT
public:
    // Hit codes of the caption buttons.
    enum : int { HT_COLLAPSE = 8, HT_CLOSE = 20 };
    // Where the bar is.
    enum class Side { Floating, Left, Right, Top, Bottom };

    // Caption geometry inside a window rectangle (window coordinates).
    struct CaptionLayout {
        bool leftBand = false;    // vertical band on the left (docked top or bottom)
        QRect client;             // what remains for the panel
        QRect band;               // the painted band: the caption's whole thickness
        QPoint closeOrigin;       // 11 x 11 button, relative to the window's top-left
        bool hasCollapse = false; // only while floating
        QPoint collapseOrigin;
    };

    explicit CSizingControlBarG(QWidget* parent = nullptr);
    ~CSizingControlBarG() override;

    // Makes the bar a dock of parent with the given title, default size and bar id.
    // Returns FALSE when the bar cannot be made (no parent).
    BOOL Create(const QString& title, QMainWindow* parent, QSize defaultSize, BOOL gripper, UINT barId,
                DWORD style = 0);
    QSize GetDefaultSize() const { return m_szDefault; }

    virtual BOOL ShowsCaption() const { return TRUE; }
    Side CurrentSide() const;

    // Flips the collapsed flag and gives the floating window the height cy,
    // keeping the width remembered at the last collapse.
    void ToggleCollapse(int cy);
    // The collapse button of a panel whose expanded height is `natural`: an
    // expanded bar of that height shrinks to its caption, any other is given
    // the natural height; the button's arrow follows the result.
    void CollapseOrExpand(int natural);
    // The height that collapse step gives, with the new expanded state.
    static int CollapseHeight(int natural, int currentHeight, bool* expanded);
    static constexpr int kCollapsedHeight = 24;
    BOOL IsCollapsed() const { return m_bCollapsed; }
    void SetCollapsed(BOOL collapsed) { m_bCollapsed = collapsed; }
    QSize FloatingSize() const { return m_szFloat; }
    // Where the floating window last lay (valid once it has floated).
    QPoint LastFloatingPlace() const { return m_ptFloat; }
    bool HasFloatingPlace() const { return m_bFloatedOnce; }

    // Hit test in bar coordinates: HT_CLOSE, HT_COLLAPSE or 0.
    int CaptionHitTest(QPoint pt) const;
    // The non-client button release of the design: the close code hides the bar.
    virtual void OnNcLButtonUp(int hitCode, QPoint pt);

    // Pure helpers (tested on their own).
    static constexpr int kCaptionSize = 12;
    static CaptionLayout CalcCaptionLayout(QRect window, Side side);
    struct Slice {
        QRect rect;
        QColor color;
    };
    // The band's background: one slice when gradients are off, else 64 slices
    // blending start to end (left to right on a top band, bottom to top on a left band).
    static std::vector<Slice> CaptionSlices(QRect band, bool leftBand, QColor start, QColor end, bool gradient);
    // The caption's font for a band `thickness` pixels across, and where the
    // baseline lies from the band's top (or its left edge, for a left band):
    // the largest size whose letters, as they are drawn, fit whole.
    struct CaptionText {
        QFont font;
        int baseline = 0;
    };
    static CaptionText CaptionTextFor(const QString& face, const QString& title, int thickness);
    // The band's two ends and the title's colour: the palette's highlight
    // and its text, the band darkened (or lightened, for dark text) as far as
    // the title needs to read at a contrast of at least kCaptionContrast
    // over every shade of the band.
    struct CaptionColors {
        QColor start, end, text;
    };
    static constexpr double kCaptionContrast = 4.5;
    static CaptionColors CaptionColorsFor(QColor highlight, QColor highlightedText, bool gradient);
    // The contrast ratio of two colours (1 to 21), from their relative luminance.
    static double ContrastRatio(QColor a, QColor b);
    // "Tahoma" when present, else "Arial".
    static QString ChooseCaptionFace(const std::function<bool(const QString&)>& hasFamily);
    // Our stand-in for the desktop's gradient-caption setting (default on).
    static bool s_bGradientCaptions;
    // Whether the program can put its floating windows where it wants:
    // false under Wayland, where the compositor alone places and moves them.
    static bool CanPlaceFloatingWindows();

    QString m_strCaptionFace;
    // Whether the panel shows its page: every panel starts at its natural height.
    bool m_bExpanded = true;

signals:
    // A double-click on the caption of the docked bar made it float; where
    // it goes is its owner's choice. hadPlace: the bar floated before, last
    // at lastPlace.
    void floatedByDoubleClick(bool hadPlace, QPoint lastPlace);

protected:
    bool event(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    friend class CCaptionBand;
    void UpdateTitleOrientation();

    QSize m_szDefault;
    QSize m_szFloat;
    QPoint m_ptFloat;
    bool m_bFloatedOnce = false;
    QSize m_szRemembered; // invalid until the first collapse
    BOOL m_bCollapsed = FALSE;
    CCaptionBand* m_pBand = nullptr;
    CWindowKeysFirst* m_pWindowKeys = nullptr;
    // A press on the floating caption that a drag hands to the compositor.
    std::optional<QPoint> m_ptSystemMovePress;
};

// The caption band widget (the dock's title bar).
class CCaptionBand : public QWidget {
    Q_OBJECT
public:
    explicit CCaptionBand(CSizingControlBarG* bar);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    int HitTest(QPoint pt) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    QRect ButtonRect(int code) const;
    CSizingControlBarG* m_pBar;
    int m_nHot = 0;
    int m_nPushed = 0;
    QPoint m_ptPress;
    bool m_bDragging = false;
};
