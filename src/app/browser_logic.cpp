/*
 * Rules behind the image browser: which files are listed, how a picture is scaled, and where
 * everything in the thumbnail grid lies. Positions derive from Pitch() or Origin(), so frames,
 * name box, picture and hit area shift together when the cell size or gaps change. HitTest goes
 * the other way, from a point to an index, and CellsIn gives the index range that an area touches.
 * The layout methods change no state.
 */
#include "app/browser_logic.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "image/metafile_dc.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"

bool WmfHeaderOk(const QString& path)
{
    CEnhMetaFileDC header;
    return header.ReadHeader(UserPathBytes(path)) && header.m_nBoxWidth != 0 &&
           header.m_nBoxHeight != 0 && header.m_nUnitsPerInch != 0;
}

bool IsBrowsableImage(const QString& name, bool (*wmfHeaderOk)(const QString&), const QString& path)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot + 1).toLower();
    static const QStringList plain = {QStringLiteral("bmp"), QStringLiteral("clp"), QStringLiteral("jpg"),
                                      QStringLiteral("tif"), QStringLiteral("pcd"), QStringLiteral("psd")};
    if (plain.contains(ext))
        return true;
    // The file is opened only for a wmf, and without a checker every wmf is refused. With an empty
    // path the name itself is checked.
    return ext == QLatin1String("wmf") && wmfHeaderOk && wmfHeaderOk(path.isEmpty() ? name : path);
}

QSize FitWithin(int w, int h, int boxW, int boxH)
{
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0)
        return {};
    const double sx = double(w) / boxW, sy = double(h) / boxH;
    // The larger ratio rules, so that both sides fit: 300x200 into 150x150 has ratios 2 and 1.33
    // and gives 150x100. A thin picture can truncate to 0, hence the minimum below: 1500x4 becomes
    // 150x1.
    const double s = (sx <= 1 && sy <= 1) ? 1.0 : std::max(sx, sy);
    return QSize(std::max(1, int(w / s)), std::max(1, int(h / s)));
}

QString ThumbProgressText(int n, int total)
{
    // Widened first, as n * 100 would overflow an int from about 21 million.
    return QString::fromUtf8("%1% 진행 중 입니다.").arg(total > 0 ? int((long long)n * 100 / total) : 0);
}

QString JoinFolderPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

int ThumbViewLayout::Rows(int count, int columns) const
{
    if (columns <= 0)
        return 1;
    int rows = count / columns;
    if (columns * rows < count)
        ++rows;
    return rows;
}

QPoint ThumbViewLayout::Origin(int index, int columns) const
{
    const int c = std::max(1, columns);
    const QSize p = Pitch();
    // With the default sizes the pitch is 82x102, so index 4 in 3 columns (column 1, row 1) starts
    // at x = 82 + 5 + 5 = 92, y = 102 + 15 - 10 = 107.
    return QPoint((index % c) * p.width() + gapX / 2 + margin, (index / c) * p.height() + gapY / 2 - 10);
}

QRect ThumbViewLayout::Frame(int index, int columns) const
{
    const QPoint o = Origin(index, columns);
    return Ltrb(o.x() - 2, o.y() - 2, o.x() + cell.width() + 2, o.y() + cell.height() + 2);
}

QRect ThumbViewLayout::HitRect(int index, int columns) const
{
    const QPoint o = Origin(index, columns);
    return Ltrb(o.x(), o.y(), o.x() + cell.width() + 1, o.y() + cell.height());
}

QRect ThumbViewLayout::LabelFrame(int index, int columns) const
{
    const QPoint o = Origin(index, columns);
    return Ltrb(o.x() - 2, o.y() + cell.height() + 2, o.x() + cell.width() + 2, o.y() + cell.height() + gapY / 2 + 4);
}

QRect ThumbViewLayout::TextRect(int index, int columns) const
{
    const QPoint o = Origin(index, columns);
    return Ltrb(o.x() - 2, o.y() + cell.height() + 4, o.x() + cell.width() + 2, o.y() + cell.height() + gapY / 2 + 2);
}

int ThumbViewLayout::HitTest(QPoint p, int columns, int count) const
{
    if (columns <= 0 || p.x() < 0 || p.y() < 0)
        return -1;
    const QSize pitch = Pitch();
    const int col = p.x() / pitch.width(), row = p.y() / pitch.height();
    // Without this a point right of the last column would count as a cell of the next row.
    if (col >= columns)
        return -1;
    const long long index = (long long)row * columns + col;
    if (index >= count)
        return -1;
    // The pitch includes the gaps, which hit nothing: in 3 default columns (85, 110) lies in cell
    // 4's pitch but left of its x of 92.
    const QRect hit = HitRect(int(index), columns);
    // right and bottom edges excluded
    if (p.x() < hit.left() || p.y() < hit.top() || p.x() >= hit.left() + hit.width() ||
        p.y() >= hit.top() + hit.height())
        return -1;
    return int(index);
}

QRect ThumbViewLayout::Picture(int index, int columns, int w, int h) const
{
    const QPoint o = Origin(index, columns);
    const QSize d = FitWithin(w, h, cell.width(), cell.height());
    const int dw = d.width(), dh = d.height();
    const int left = (cell.width() - dw) / 2 + o.x() + 2, top = (cell.height() - dh) / 2 + o.y() + 2;
    // The fitted size loses two pixels on each side: a 144x72 picture in a 72x72 cell fits as
    // 72x36 and is drawn 68x32.
    return Ltrb(left, top, left + dw - 4, top + dh - 4);
}

namespace {
// How far a cell's painting may reach past its pitch: the frames overhang
// it by a few pixels and a name's line may be taller than its frame.
constexpr int kCellOverhang = 8;
} // namespace

QRect ThumbViewLayout::CellArea(int index, int columns) const
{
    const int c = std::max(1, columns);
    const QSize p = Pitch();
    return QRect((index % c) * p.width(), (index / c) * p.height(), p.width(), p.height())
        .adjusted(-kCellOverhang, -kCellOverhang, kCellOverhang, kCellOverhang);
}

void ThumbViewLayout::CellsIn(const QRect& area, int columns, int count, int& first, int& last) const
{
    first = last = 0;
    const int pitch = Pitch().height();
    if (columns <= 0 || count <= 0 || pitch <= 0 || area.isEmpty())
        return;
    // Whole rows are taken, whatever the area's width. In 3 default columns an area from y 200 to
    // 299 gives rows 192 / 102 = 1 to 307 / 102 = 3, so cells 3 to 11; row 3 counts because its
    // overhang starts at 298.
    const long long top = std::max(0LL, (static_cast<long long>(area.top()) - kCellOverhang) / pitch);
    const long long bottom = std::max(0LL, (static_cast<long long>(area.bottom()) + kCellOverhang) / pitch);
    first = int(std::min<long long>(count, top * columns));
    last = int(std::min<long long>(count, (bottom + 1) * columns));
}
