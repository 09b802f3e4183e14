// The image browser's rules that need no window: which files it lists, how
// big a thumbnail is, where the grid's cells lie and what the progress says.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Lists a file by its extension (after the last '.', lower-cased): bmp, clp,
// jpg, tif, pcd, psd; wmf only when wmfHeaderOk says the file's placeable
// header has a width, height and units per inch.
bool IsBrowsableImage(const QString& name, bool (*wmfHeaderOk)(const QString& path) = nullptr,
                      const QString& path = QString());
// A placeable metafile header with a non-zero width, height and units per inch
// (never of anything but a regular file: the check must not block).
bool WmfHeaderOk(const QString& path);

// w x h fitted into boxW x boxH by one scale, never enlarged, each side at least 1.
QSize FitWithin(int w, int h, int boxW, int boxH);
// The stored size of a thumbnail: fit into box x box.
inline QSize ThumbnailSize(int w, int h, int box = 150) { return FitWithin(w, h, box, box); }

// "%d%% 진행 중 입니다." with n * 100 / N.
QString ThumbProgressText(int n, int total);

// folder + name with one '/' between them.
QString JoinFolderPath(const QString& folder, const QString& name);

// The cells of the thumbnail grid: pitch = cell + (10, 30), left margin 5.
struct ThumbViewLayout {
    QSize cell{72, 72};
    int gapX = 10;
    int gapY = 30;
    int margin = 5;

    QSize Pitch() const { return QSize(cell.width() + gapX, cell.height() + gapY); }
    // Columns for a client width; 0 when narrower than one pitch.
    int Columns(int width) const { return Pitch().width() > 0 ? width / Pitch().width() : 0; }
    int Rows(int count, int columns) const;
    QPoint Origin(int index, int columns) const;
    QRect Frame(int index, int columns) const;   // left, top, right, bottom as a QRect of that size
    QRect HitRect(int index, int columns) const;
    QRect LabelFrame(int index, int columns) const;
    QRect TextRect(int index, int columns) const;
    // The cell under a point (scroll coordinates), or -1.
    int HitTest(QPoint p, int columns, int count) const;
    // Where a w x h picture is drawn in cell index.
    QRect Picture(int index, int columns, int w, int h) const;
    // All that cell index paints (its frames, picture and name), with room
    // for a name's line taller than its frame.
    QRect CellArea(int index, int columns) const;
    // The cells [first, last) whose area meets area (scroll coordinates).
    void CellsIn(const QRect& area, int columns, int count, int& first, int& last) const;
};
