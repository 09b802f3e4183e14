// The gradient editor's list: one row per gradient, an 80 x 20 thumbnail
// and the name, the highlighted row in the highlight colours. It shows what
// its owner puts in; a click tells the owner the row under the pointer (also
// past the last row), and the owner decides what that means. The arrow,
// page, Home and End keys choose a row as in any list.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <vector>

class CGradientWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CGradientWnd(QWidget* parent = nullptr);

    // Row height is cy plus the margin.
    void SetCellSize(int cx, int cy);
    // Scroll range for the rows; one line and one page are one row.
    void UpdateScrollSizes();
    // The row at a content y (scroll position added).
    static int RowFromY(int y, int rowHeight) { return rowHeight > 0 ? y / rowHeight : 0; }
    int RowHeight() const { return m_sizeCell.height(); }

    // Filled and emptied by the owner; row i shows image i and name i.
    std::vector<QImage> m_imageList;
    QStringList m_arrNames;
    int m_nSelected = 0;
    const int m_nMargin = 5;

signals:
    // A row was clicked (the computed row, not checked against the rows).
    void RowClicked(int row);
    // A key chose another row (one of the rows).
    void RowChosen(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls as little as shows the whole row.
    void ScrollToRow(int row);
    QSize m_sizeCell{80, 25};
};
