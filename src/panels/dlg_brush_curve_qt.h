// The brush curve editor: a tone curve for the dab's coverage, edited by
// dragging up to 17 points, with a zoomable preview of the dab.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include <vector>

#include "filters/preview_viewport.h"
#include "models/brush_curve.h"

class CPointGraph;
class QLabel;

class CDlgBrushCurve : public QDialog {
public:
    explicit CDlgBrushCurve(QWidget* parent = nullptr);

    // Set before exec: the dab as built, blurred, without a curve.
    void SetDab(int width, int height, std::vector<unsigned char> coverage);

    BrushCurveModel m_model;
    const std::array<int, 256>& Curve() const { return m_model.m_pCurve; }

    // Graph hit area and preview area, in client pixels.
    static constexpr QRect kGraph{10, 170, 265, 265};
    static constexpr QRect kPreviewBox{74, 10, 128, 128};

    void OnReset();
    void OnZoomIn();
    void OnZoomOut();
    const filters::PreviewViewport& Viewport() const { return m_view; }
    bool IsRefreshPending() const { return m_refresh.isActive(); }
    // Renders the visible window with the curve (the refresh).
    void RenderPreview();
    const QImage& PreviewImage() const { return m_bmpPreview; }
    QWidget* Graph() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Relayout(bool zoomIn);
    void UpdateLabel();
    void ScheduleRefresh() { m_refresh.start(); }

    int m_nDabWidth = 0;
    int m_nDabHeight = 0;
    std::vector<unsigned char> m_pDabCoverage;
    QImage m_bmpPreview;
    QImage m_bmpOriginal;
    filters::PreviewViewport m_view{128, 74, 10};
    bool m_bPreviewDrag = false;
    QTimer m_refresh;
    QLabel* m_zoomLabel = nullptr;
    CPointGraph* m_pGraph = nullptr;
    QCursor m_handCursor;
};
