// The colour picker: one colour in HSV and RGB at once, chosen in a colour
// field, a channel strip with its slider, or six value edits.
// Callers set m_nRed, m_nGreen and m_nBlue, run DoModal and read m_crColor
// after IDOK.
#pragma once

#include <QDialog>

#include <array>

#include "models/color_picker_model.h"
#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CBitmapSlider;
class CKeyArea;
class CNumEdit;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;

class CDlgColorPicker : public QDialog {
    Q_OBJECT
public:
    explicit CDlgColorPicker(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    int m_nRed = 255, m_nGreen = 255, m_nBlue = 255;
    int m_nHue = 0, m_nSaturation = 0, m_nValue = 0;
    COLORREF m_crColor = RGB(255, 255, 255);
    int m_nChannel = PICKER_HUE;
    BOOL m_bUpdating = FALSE;
    CPoint m_ptMarker;

    static constexpr QRect kField{13, 30, 255, 255};
    static constexpr QRect kStrip{280, 30, 20, 255};
    static constexpr QRect kUpperSwatch{340, 29, 75, 20};
    static constexpr QRect kLowerSwatch{340, 49, 75, 20};

    // Controls, by channel.
    CBitmapSlider* Slider(int channel) const { return m_sliderChannel[std::size_t(channel)]; }
    CNumEdit* Edit(int channel) const { return m_editChannel[std::size_t(channel)]; }
    QRadioButton* ChannelButton(int channel) const { return m_btnChannel[std::size_t(channel)]; }
    QPushButton* OkButton() const { return m_btnOk; }

    // The pictures the last paint drew.
    const Bitmap& FieldBitmap(int channel) const { return m_bmpField[std::size_t(channel)]; }

    void OnChannel(int channel);
    void OnVScroll(int channel, int position);
    void OnChangeEdit(int channel);
    void accept() override;

protected:
    virtual void DrawMarker(const CPoint& point, QPainter& painter);
    void OnInitDialog();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Puts the dialog over the middle of its owner's window, on the screen.
    void CentreOverOwner();
    PickerColor Values() const;
    void SetValues(const PickerColor& c);
    void UpdateRgbFromHsv();
    void UpdateHsvFromRgb();
    void ConvertByModel(int channel);
    void WriteEdit(int channel);
    void DrawField();
    void DrawStrip();
    void SyncSlider();
    void SetAxesAt(CPoint point);
    void InvalidateField();

    std::array<Bitmap, PICKER_CHANNELS> m_bmpField;
    std::array<Bitmap, PICKER_CHANNELS> m_bmpStrip;
    std::array<CBitmapSlider*, PICKER_CHANNELS> m_sliderChannel{};
    std::array<CNumEdit*, PICKER_CHANNELS> m_editChannel{};
    std::array<QRadioButton*, PICKER_CHANNELS> m_btnChannel{};
    QLabel* m_stcPrompt = nullptr;
    QPushButton* m_btnOk = nullptr;
    CKeyArea* m_pFieldKeys = nullptr;
    bool m_bInitDone = false;
    bool m_bCapture = false;
};
