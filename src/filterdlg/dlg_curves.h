// Curves: four tone curves (composite, red, green, blue) shaped by control
// points on a spline or drawn free-hand on a 255 x 255 graph. The dialog maps
// the pixels itself, in the preview and, after OK, in the image.
#pragma once

#include <QImage>

#include "filterdlg/dlg_filter_preview.h"
#include "filters/curve_model.h"

class CSkinButton;
class QComboBox;

class CDlgCurves final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgCurves(CPaintImage* image, QWidget* parent = nullptr);

    filters::CurveModel& Model() { return m_model; }
    void OnChannelChange(int channel);
    void OnSmooth();
    void OnFreeHand();
    void OnReset();
    // A graph gesture ended (the preview renders after it).
    void OnGraphReleased();

    QComboBox* ChannelCombo() const { return m_cboChannel; }
    QWidget* Graph() const { return m_pGraph; }
    CSkinButton* ModeButton(int mode) const { return mode ? m_btnFreeHand : m_btnSmooth; }

    // Maps the image (or its floating selection) through the curves, after
    // recording the undo step.
    void ApplyToImage(const filters::RecordUndoFn& recordUndo) override;

protected:
    void CreateExtraControls() override;
    void RenderPreview(int x, int y, int w, int h) override;
    void paintEvent(QPaintEvent* event) override;

private:
    filters::CurveModel m_model;
    QWidget* m_pGraph = nullptr;
    QComboBox* m_cboChannel = nullptr;
    QPushButton* m_btnReset = nullptr;
    CSkinButton* m_btnSmooth = nullptr;
    CSkinButton* m_btnFreeHand = nullptr;
    QImage m_rampOut, m_rampIn;
};
