// Marching ants: the selection outline of one view, painted with one of
// eight 8 x 8 band patterns that advances on every tick of a view timer.
#pragma once

#include <vector>

#include <QBrush>
#include <QRegion>

#include "platform/wintypes.h"
#include "tools/mask_ops.h"

class CPaintView;
class QImage;
class QPainter;

using MarqueeSeg = OutlineSegment;

class CSelectionMarquee {
public:
    // Timer id of the marquee on its view, apart from the tools' ids.
    static constexpr UINT kTimerId = 0x4D51;

    CSelectionMarquee(CPaintView* view, int periodMs);
    ~CSelectionMarquee();
    CSelectionMarquee(const CSelectionMarquee&) = delete;
    CSelectionMarquee& operator=(const CSelectionMarquee&) = delete;

    // Restart from phase 0 (retracing first when rebuild), then one step.
    // Nothing but the rebuild request while suspended.
    void Start(BOOL rebuild);
    // Next phase; repaints the outline.
    void Step();
    void Suspend();
    void Resume();

    // Draws the outline in the current phase (nothing while suspended).
    void Paint(QPainter& painter) const;
    // The same pixels into image (RGB32), whose pixel (0, 0) shows client
    // point origin, written directly: no painter, so a tick costs the outline's
    // own pixels and nothing of the toolkit's per-paint set-up.
    void PaintInto(QImage& image, QPoint origin) const;
    // Client area the outline covers.
    CRect Bounds() const;
    // What a step repaints: the cells of kStripCell pixels inside clip that
    // the outline passes through (in a few rectangles that may take in some
    // cells beside them), not the whole area it encloses.
    QRegion Strips(const QRect& clip) const;
    static constexpr int kStripCell = 8;

    static QBrush PatternBrush(int phase);

    int Phase() const { return m_nPhase; }
    bool IsSuspended() const { return m_nSuspend > 0; }
    bool IsTimerRunning() const { return m_bTimerSet; }
    const std::vector<MarqueeSeg>& Segments() const { return m_clientSegs; }
    UINT TimerId() const { return m_nTimerId; }
    int TraceCount() const { return m_nTraces; }

private:
    void Trace();
    void SetTimer();
    void KillTimer();

    CPaintView* m_pView;
    std::vector<MarqueeSeg> m_clientSegs;
    int m_nPhase = 0;
    int m_nTimerState = 0;
    int m_nSuspend = 0;
    BOOL m_bRebuild = TRUE;
    int m_nPeriod;
    UINT m_nTimerId = kTimerId;
    bool m_bTimerSet = false;
    int m_nTraces = 0;
    // The strips of the latest trace in the clip they were found for: the
    // same every tick until the outline or the window changes.
    QRegion m_strips;
    QRect m_stripsClip;
    bool m_bStripsKnown = false;
};
