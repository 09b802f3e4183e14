#include "view/selection_marquee.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include <QImage>
#include <QPainter>

#include "image/outline_tracer.h"
#include "image/paint_image.h"
#include "tools/outline_draw_qt.h"
#include "view/paint_view.h"

CSelectionMarquee::CSelectionMarquee(CPaintView* view, int periodMs) : m_pView(view), m_nPeriod(periodMs) {}

CSelectionMarquee::~CSelectionMarquee() = default;

void CSelectionMarquee::SetTimer()
{
    if (m_pView)
        m_pView->SetTimer(m_nTimerId, UINT(m_nPeriod));
    m_bTimerSet = true;
}

void CSelectionMarquee::KillTimer()
{
    if (m_pView && m_bTimerSet)
        m_pView->KillTimer(m_nTimerId);
    m_bTimerSet = false;
}

void CSelectionMarquee::Start(BOOL rebuild)
{
    if (rebuild)
        m_bRebuild = TRUE;
    if (m_nSuspend >= 1)
        return;
    KillTimer();
    if (m_bRebuild) {
        Trace();
        m_bRebuild = FALSE;
    }
    m_nPhase = 0;
    m_nTimerState = 2;
    SetTimer();
    // The start's own step: the caller is painting already.
    m_nPhase = (m_nPhase + 1) & 7;
}

void CSelectionMarquee::Step()
{
    m_nPhase = (m_nPhase + 1) & 7;
    if (!m_pView || m_clientSegs.empty() || m_nSuspend != 0)
        return;
    const QRect clip = m_pView->viewport()->rect();
    if (!m_bStripsKnown || clip != m_stripsClip) {
        m_strips = Strips(clip);
        m_stripsClip = clip;
        m_bStripsKnown = true;
    }
    m_pView->RepaintMarquee(m_strips);
}

void CSelectionMarquee::Suspend()
{
    if (m_nTimerState != 0)
        KillTimer();
    ++m_nSuspend;
}

void CSelectionMarquee::Resume()
{
    if (m_nSuspend <= 0)
        return; // an unbalanced Resume must not make the count negative
    if (m_nSuspend == 1) {
        m_nTimerState = 1;
        SetTimer();
    }
    --m_nSuspend;
}

void CSelectionMarquee::Trace()
{
    ++m_nTraces;
    m_clientSegs.clear();
    m_bStripsKnown = false;
    CPaintImage* image = m_pView ? m_pView->GetViewImage() : nullptr;
    if (!image || !image->m_pMask || image->m_nWidth <= 0 || image->m_nHeight <= 0)
        return;
    BoundSeg* segs = nullptr;
    int count = 0;
    const OutlineFailure failure = image->TraceBoundary(&segs, &count);
    if (failure != OutlineFailure::None) // painting now: the box comes after
        m_pView->ShowMessageAfterPaint(OutlineFailureText(failure));
    if (!segs || count <= 0)
        return; // nothing selected, or no outline
    m_clientSegs.reserve(std::size_t(count));
    for (const BoundSeg& s : std::span<const BoundSeg>(segs, std::size_t(count))) {
        CPoint a = m_pView->ImageToClient({s.x1, s.y1});
        CPoint b = m_pView->ImageToClient({s.x2, s.y2});
        m_clientSegs.push_back({a.x, a.y, b.x, b.y});
    }
}

QBrush CSelectionMarquee::PatternBrush(int phase)
{
    // Diagonal bands, four dark and four light, one row further each phase.
    return QBrush(MakeMarqueePattern(phase));
}

CRect CSelectionMarquee::Bounds() const
{
    CRect r;
    for (const MarqueeSeg& s : m_clientSegs)
        r.UnionRect(r, CRect(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2) + 1,
                             std::max(s.y1, s.y2) + 1));
    return r;
}

QRegion CSelectionMarquee::Strips(const QRect& clip) const
{
    if (clip.isEmpty() || m_clientSegs.empty())
        return {};
    constexpr int kCell = kStripCell;
    const int cols = (clip.width() + kCell - 1) / kCell, rows = (clip.height() + kCell - 1) / kCell;
    std::vector<unsigned char> cells(std::size_t(cols) * std::size_t(rows), 0);
    for (const MarqueeSeg& s : m_clientSegs) {
        // The pixels the segment paints (a slanted one: its box).
        const QRect r = QRect(QPoint(std::min(s.x1, s.x2), std::min(s.y1, s.y2)),
                              QPoint(std::max(s.x1, s.x2), std::max(s.y1, s.y2)))
                            .intersected(clip);
        if (r.isEmpty())
            continue;
        const int c0 = (r.left() - clip.left()) / kCell, c1 = (r.right() - clip.left()) / kCell;
        for (int y = (r.top() - clip.top()) / kCell, y1 = (r.bottom() - clip.top()) / kCell; y <= y1; ++y)
            std::fill_n(cells.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(cols) + std::size_t(c0)),
                        c1 - c0 + 1, 1);
    }
    // Bands of cell rows, each with its runs: sorted top to bottom, then left
    // to right, one height a band and no two runs touching, as QRegion takes
    // them. Every rectangle costs a tick's paint and its flush to the screen
    // something of its own, about as much as a few dozen cells more copied:
    // a row joins the band above it when its runs meet that band's one for
    // one and each run, widened to cover both, adds no more than that many
    // cells the outline does not pass through. An edge down the window, even
    // a ragged one, is then one rectangle or a few.
    constexpr long kSpareCells = 48;
    using Run = std::pair<int, int>; // cells [first, second)
    std::vector<QRect> rects;
    std::vector<Run> band, row;
    std::vector<long> bandCells; // cells the outline passes through, per run
    int bandTop = 0;
    const auto endBand = [&](int rowsEnd) {
        for (const auto& [from, to] : band)
            rects.push_back(QRect(clip.left() + from * kCell, clip.top() + bandTop * kCell, (to - from) * kCell,
                                  (rowsEnd - bandTop) * kCell)
                                .intersected(clip));
        band.clear();
    };
    const auto joins = [&](int y) {
        if (band.empty() || row.size() != band.size())
            return false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int from = std::min(row[i].first, band[i].first), to = std::max(row[i].second, band[i].second);
            if (row[i].first > band[i].second || row[i].second < band[i].first)
                return false;
            if (i > 0 && from <= std::max(row[i - 1].second, band[i - 1].second))
                return false;
            const long covered = long(to - from) * (y + 1 - bandTop);
            if (covered - bandCells[i] - (row[i].second - row[i].first) > kSpareCells)
                return false;
        }
        return true;
    };
    for (int y = 0; y < rows; ++y) {
        const unsigned char* cell = cells.data() + std::size_t(y) * std::size_t(cols);
        row.clear();
        for (int x = 0; x < cols;) {
            if (!cell[x]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < cols && cell[x])
                ++x;
            row.emplace_back(from, x);
        }
        if (joins(y)) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                band[i] = {std::min(row[i].first, band[i].first), std::max(row[i].second, band[i].second)};
                bandCells[i] += row[i].second - row[i].first;
            }
            continue;
        }
        endBand(y);
        band = row;
        bandCells.clear();
        for (const Run& r : row)
            bandCells.push_back(r.second - r.first);
        bandTop = y;
    }
    endBand(rows);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void CSelectionMarquee::Paint(QPainter& painter) const
{
    if (m_nSuspend > 0 || m_clientSegs.empty())
        return;
    painter.save();
    painter.setBrushOrigin(0, 0);
    DrawOutlineSegments(painter, m_clientSegs.data(), int(m_clientSegs.size()), PatternBrush(m_nPhase),
                        QPainter::CompositionMode_SourceOver);
    painter.restore();
}

void CSelectionMarquee::PaintInto(QImage& image, QPoint origin) const
{
    if (m_nSuspend > 0 || m_clientSegs.empty() || image.isNull())
        return;
    // As PatternBrush(m_nPhase) laid from client (0, 0): diagonal bands,
    // white where ((x & 7) + (y & 7) + phase) & 7 is below 4.
    const QRect bounds(origin, image.size());
    const int phase = m_nPhase;
    const auto band = [phase](int x, int y) -> QRgb {
        return (((x & 7) + (y & 7) + phase) & 7) < 4 ? 0xFFFFFFFFu : 0xFF000000u;
    };
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
    std::vector<MarqueeSeg> slanted;
    for (const MarqueeSeg& s : m_clientSegs) {
        if (s.x1 != s.x2 && s.y1 != s.y2) {
            slanted.push_back(s);
            continue;
        }
        const QRect r = QRect(QPoint(std::min(s.x1, s.x2), std::min(s.y1, s.y2)),
                              QPoint(std::max(s.x1, s.x2), std::max(s.y1, s.y2)))
                            .intersected(bounds);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = bits + qsizetype(y - origin.y()) * stride - origin.x();
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = band(x, y);
        }
    }
    if (slanted.empty())
        return;
    // The tracer gives none; a painter draws any such as Paint does.
    QPainter painter(&image);
    painter.translate(-origin);
    painter.setBrushOrigin(0, 0);
    DrawOutlineSegments(painter, slanted.data(), int(slanted.size()), PatternBrush(m_nPhase),
                        QPainter::CompositionMode_SourceOver);
}
