// Colour correction by variations: the source, the current result and ten
// variant thumbnails; a click on a variant adds its step, a click on the
// source clears the correction. OK writes the correction into the image.
#pragma once

#include <array>

#include "filterdlg/dlg_filter_preview.h"
#include "filters/color_variations.h"

class CKeyArea;
class CNumEdit;
class QLabel;
class QRadioButton;

class CDlgColorCorrection final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorCorrection(CPaintImage* image, QWidget* parent = nullptr);

    filters::ColorVariations& Model() { return m_model; }
    const filters::ColorCorrectionLayout& Layout() const { return m_place; }
    void OnRange(int range);
    void OnSelectBy(int measure);
    void OnChangeAmount();
    void OnAmountScrolled(int position);

    QRadioButton* RangeButton(int range) const { return m_btnRange[static_cast<std::size_t>(range)]; }
    QRadioButton* MeasureButton(int measure) const { return m_btnSelectBy[static_cast<std::size_t>(measure)]; }
    CNumEdit* AmountEdit() const { return m_editAmount; }
    CImageSlider* AmountSlider() const { return m_sliderAmount; }

    void ApplyToImage(const filters::RecordUndoFn& recordUndo) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double-click arrives as this event alone: it adds
    // no step (the base would pass it on as a press).
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    void Render();
    // Applies a picture's change, as a press on it does.
    void PressThumb(int pos);
    void MoveKeyThumb(int dx, int dy);

    filters::ColorVariations m_model;
    filters::ColorCorrectionLayout m_place{};
    std::array<QRadioButton*, 3> m_btnRange{};
    std::array<QRadioButton*, 3> m_btnSelectBy{};
    CNumEdit* m_editAmount = nullptr;
    CImageSlider* m_sliderAmount = nullptr;
    QRect m_rcPressed;
    bool m_bPressed = false;
    CKeyArea* m_pThumbKeys = nullptr;
    int m_nKeyThumb = 0; // the picture the keys are at
};
