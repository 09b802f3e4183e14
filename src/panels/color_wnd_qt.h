// The swatch grid: 257 swatches of 13 x 13 pixels on a 14-pixel pitch, read
// from the swatch library; a left click chooses a swatch, a right click
// stores the edited colour into one until the next reload.
#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include "models/color_palette.h"

class CColorWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CColorWnd(QWidget* parent = nullptr);

    // The library file; creation and every size change read it again.
    void SetLibraryPath(const QString& path);
    void OnInitialUpdate();

    // Handlers in viewport coordinates.
    void OnLButtonDown(QPoint pt);
    void OnRButtonDown(QPoint pt);
    void OnMouseMove(QPoint pt);
    int HitTest(QPoint pt) const;

    CRect m_rcWindow;
    int m_nHover = -1;
    int m_nSelected = -1;
    int m_nColumns = 1;
    int m_cxSwatch = 14, m_cySwatch = 14;
    SwatchArray m_crSwatches{};
    // A missing library or a lack of file handles is reported once.
    bool m_bReported = false;

signals:
    // A swatch was chosen: its colour.
    void swatchColor(COLORREF color);

protected:
    void ReadLibrary();
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollSizes();
    QString m_strPath;
};
