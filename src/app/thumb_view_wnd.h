// The image browser's thumbnail grid: one cell per listed file with its
// picture and name; a double-click opens it, a drag takes the file along.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QList>
#include <QStringList>

#include "app/browser_logic.h"

class CThumbViewWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbViewWnd(QWidget* parent = nullptr);

    CThumbViewWnd& SetCellSize(int cx, int cy);
    void SetHighlightColor(const QColor& color) { m_highlight = color; }
    QColor HighlightColor() const { return m_highlight; }
    const QFont& LabelFont() const { return m_labelFont; }
    bool AddFile(const QString& name);
    int GetCount() const { return int(m_names.size()); }
    QString GetSelectedName() const;
    // Empties the listing (names, pictures, counters, selection).
    void Clear();
    int Columns() const { return m_layout.Columns(viewport()->width()); }
    bool IsLoading() const { return m_nLoaded < m_nFiles; }
    // A file's thumbnail came (null when it failed): counted, and its cell
    // alone painted again (the selected one too when it was the last).
    void ThumbnailLoaded(int index, const QImage& image);
    // Paints cell index again, when it is in view.
    void UpdateCell(int index);

    // The loading state the panel drives.
    int m_nFiles = 0;  // N
    int m_nLoaded = 0; // n
    bool m_bPaused = false;
    QString m_folder;
    QList<QImage> m_thumbs; // one per file; null until loaded or when it failed
    QStringList m_names;
    int m_nSelected = -1;
    ThumbViewLayout m_layout;

signals:
    void openRequested(int index);
    void scrollStarted();
    void scrollEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateScrollSizes();
    int HitAt(QPoint viewportPoint) const;
    void BeginScroll();
    void EndScroll();
    QColor m_highlight{128, 128, 255};
    QFont m_labelFont;
    bool m_bDragArmed = false;
    // A scroll in progress while loading; the wheel and keys have no release,
    // so they end when the bar has been still for a moment.
    bool m_bScrolling = false;
    QTimer m_scrollIdle;
};
