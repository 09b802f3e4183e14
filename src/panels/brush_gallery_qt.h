// The brush gallery: a scrolling grid of the set's tip thumbnails. It shows
// the library's tips; a click chooses one, a double-click replaces it with a
// new tip from the tip editor. With the focus, the arrows, Home, End and the
// page keys choose a tip as a grid's keys do.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

#include <functional>
#include <optional>

#include "models/brush_tip.h"

class BrushLibrary;

class CBrushWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    CBrushWnd(BrushLibrary& library, QWidget* parent = nullptr);

    // Thumbnails, entry i for tip i; the page keeps them in step with the set.
    QList<QImage> m_imageList;
    int m_nSelected = 3;

    int Columns() const;
    int TipCount() const;
    // The tip under a widget point, or -1.
    int TipAt(QPoint viewportPoint) const;
    // Tells the owner the selection (when it names a tip), as after a repaint.
    void AnnounceSelection();
    // The tip a grid key leads to from the chosen one (the first when none
    // is chosen), or -1 for a key the grid does not move with.
    int TipAfterKey(int key, Qt::KeyboardModifiers modifiers) const;
    // Delete, select-all and cut: nothing to do in the grid, but never the picture's.
    static bool KeptFromThePicture(int key, Qt::KeyboardModifiers modifiers);
    // Runs the tip editor and appends its tip; false on cancel.
    bool AddNewBrush();
    // The editor run (replaceable in tests): the new tip, or none on cancel.
    std::function<std::optional<BrushTip>()> m_runTipEditor;

signals:
    void tipChosen(int index);   // a click, or the selection announced
    void tipReplaced(int index); // the tip editor replaced tip index

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateScrollSizes();
    // Scrolls the chosen tip into view.
    void ShowSelected();
    BrushLibrary& m_library;
};
