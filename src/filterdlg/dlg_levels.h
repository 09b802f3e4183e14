// Levels: black, gamma and white in, black and white out, for the master
// channel and each colour, set on two multi-thumb sliders or typed; the
// picture's histograms and a grey ramp beside them.
#pragma once

#include <array>

#include <QImage>

#include "filterdlg/dlg_filter_preview.h"
#include "filters/levels_model.h"

class C2PtSlider;
class CMultiSlider;
class QComboBox;
class QLineEdit;

class CDlgLevels final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgLevels(CPaintImage* image, QWidget* parent = nullptr);

    enum Field { InBlack = 0, Gamma, InWhite, OutBlack, OutWhite };

    const filters::LevelsChannels& Levels() const { return m_levels; }
    const filters::LevelsChannel& Shown() const { return m_shown; }
    int Channel() const { return m_nChannel; }

    // A field typed into (the text is read), a channel chosen, a slider moved.
    void OnLevelChange(int field);
    void OnChannelChange(int channel);
    void OnInputSliderScrolled();
    void OnOutputSliderScrolled();

    QLineEdit* LevelEdit(int field) const { return m_edits[static_cast<std::size_t>(field)]; }
    QComboBox* ChannelCombo() const { return m_cboChannel; }
    CMultiSlider* InputSlider() const { return m_sldInput; }
    C2PtSlider* OutputSlider() const { return m_sldOutput; }
    // The counts the histogram box drew last (of the previewed picture).
    const filters::Histograms& HistogramCounts() const { return m_histograms; }

protected:
    void CreateExtraControls() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void WriteField(int field);
    void StoreShown();
    void PlaceThumbs();

    filters::LevelsChannels m_levels{};
    filters::LevelsChannel m_shown{};
    int m_nChannel = 0;
    std::array<QLineEdit*, 5> m_edits{};
    QComboBox* m_cboChannel = nullptr;
    CMultiSlider* m_sldInput = nullptr;
    C2PtSlider* m_sldOutput = nullptr;
    filters::Histograms m_histograms{};
    QImage m_ramp;
};
