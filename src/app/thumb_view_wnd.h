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

#include <cstdint>
#include <set>
#include <vector>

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
    // Puts name where it sorts among the names (UserFolderNameLess), the
    // cells after it moving on by one; returns its index.
    int InsertFile(const QString& name);
    // The index of the cell of name; -1 when there is none.
    int IndexOf(const QString& name) const;
    int GetCount() const { return int(m_names.size()); }
    QString GetSelectedName() const;
    // Empties the listing (names, pictures, counters, selection).
    void Clear();
    int Columns() const { return m_layout.Columns(viewport()->width()); }
    bool IsLoading() const { return m_nLoaded < m_nFiles; }
    // A file's thumbnail came (null when it failed): counted the first time,
    // kept within the cache's bytes, and its cell alone painted again (the
    // selected one too when it was the last).
    void ThumbnailLoaded(int index, const QImage& image);
    // The cells in view and a screenful either side whose thumbnail was let
    // go: the panel decodes them again.
    std::vector<int> DroppedNearView() const;
    std::int64_t ThumbBytes() const { return m_nThumbBytes; }
    // Paints cell index again, when it is in view.
    void UpdateCell(int index);

    // The loading state the panel drives.
    int m_nFiles = 0;  // N
    int m_nLoaded = 0; // n
    bool m_bPaused = false;
    QString m_folder;
    QList<QImage> m_thumbs; // one per file; null until loaded, when it failed or was let go
    // What the kept thumbnails take at most: past it those farthest from the
    // view are let go (those in view and a screenful either side stay,
    // whatever they take). A folder of 100,000 kept every one.
    std::int64_t m_nCacheBytes = std::int64_t(64) << 20;
    QStringList m_names;
    int m_nSelected = -1;
    ThumbViewLayout m_layout;

signals:
    void openRequested(int index);
    void scrollStarted();
    void scrollEnded();
    // Scrolled or resized: cells let go may have come into view.
    void viewMoved();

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
    // The cells in view and a screenful either side, [first, last).
    void NearView(int& first, int& last) const;
    // Lets go of the thumbnails farthest from the view while over the bytes.
    void Trim();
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
    std::vector<bool> m_dropped; // per file: its thumbnail was let go
    std::set<int> m_kept;        // the files whose thumbnail is held
    std::int64_t m_nThumbBytes = 0;
};
