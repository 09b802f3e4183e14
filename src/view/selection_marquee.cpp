#include "view/selection_marquee.h"

#include <algorithm>
#include <cstdlib>
#include <span>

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
    if (m_pView && !m_clientSegs.empty() && m_nSuspend == 0)
        m_pView->RepaintMarquee(Strips(m_pView->viewport()->rect()));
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
    // Runs of cells row by row: sorted top to bottom, then left to right, one
    // height a row and no two touching side by side, as QRegion takes them.
    std::vector<QRect> runs;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = cells.data() + std::size_t(y) * std::size_t(cols);
        for (int x = 0; x < cols;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < cols && row[x])
                ++x;
            runs.push_back(QRect(clip.left() + from * kCell, clip.top() + y * kCell, (x - from) * kCell, kCell)
                               .intersected(clip));
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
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
