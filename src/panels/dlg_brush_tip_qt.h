// The brush tip editor: a new tip from radius, hardness, angle and
// roundness, rendered live in a 70 x 70 preview.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "models/brush_tip.h"
#include "models/brush_tip_render.h"

class CImageSlider;
class CNumEdit;

class CDlgBrushTip : public QDialog {
public:
    enum : UINT { IDC_SIZE = 300, IDC_HARDNESS = 301, IDC_ANGLE = 302, IDC_ROUNDNESS = 303 };
    enum : UINT { IDC_SIZE_EDIT = 20271, IDC_HARDNESS_EDIT = 20272, IDC_ROUNDNESS_EDIT = 20273, IDC_ANGLE_EDIT = 20274 };

    explicit CDlgBrushTip(QWidget* parent = nullptr);

    // The last rendered tip and the parameters it was made from.
    RenderedTip m_tip;
    double m_dSize = 0.1;
    int m_nHardness = 20;
    int m_nRoundness = 1;
    int m_nAngle = 0;

    void RenderTip();
    bool IsRenderPending() const { return m_timer.isActive(); }
    CImageSlider* Slider(UINT id) const;
    CNumEdit* Field(UINT id) const;
    QImage PreviewImage() const { return m_preview; }

    // The tip a gallery keeps: editor values, axes, a copy of the mask.
    BrushTip MakeBrushTip() const;

    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHScroll(UINT id, int position);
    void OnFieldEdited(UINT id);
    void WriteField(UINT id);
    void StartTimer() { m_timer.start(); }

    QTimer m_timer;
    QImage m_preview;
};
