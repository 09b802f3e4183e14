// The preview filter dialogs: each is its descriptor's values laid out on the
// shared frame, plus what it does differently.
#pragma once

#include <memory>

#include "filterdlg/dlg_filter_preview.h"

class QRadioButton;

// One-value dialogs whose differences are all in their row and layout.
class CDlgGaussianBlur final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgGaussianBlur(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgThreshold final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgThreshold(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgCubism final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgCubism(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgMaximum final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgMaximum(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgMedian final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgMedian(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgMinimum final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgMinimum(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgPosterize final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgPosterize(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgSolarize final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgSolarize(CPaintImage* image, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
class CDlgColorCount final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorCount(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgOldPhoto final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgOldPhoto(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgSharpen final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgSharpen(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgGamma final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgGamma(CPaintImage* image, QWidget* parent = nullptr);
};

// Several values beside the box.
class CDlgUnsharpMask final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgUnsharpMask(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgColorize final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorize(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgGlassTile final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgGlassTile(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgColorEmboss final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgColorEmboss(CPaintImage* image, QWidget* parent = nullptr);
};
class CDlgDeNoiser final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgDeNoiser(CPaintImage* image, QWidget* parent = nullptr);
};

// Typing a value outside a field's range says so; the value used (and
// stored) is the nearest one inside it.
class CDlgEmboss final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgEmboss(CPaintImage* image, QWidget* parent = nullptr);

protected:
    void OnEditChanged(int row) override;
};

// Two values with their own cut-off rule for typed text, and a button that
// puts both back to 0.
class CDlgBrightnessContrast final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgBrightnessContrast(CPaintImage* image, QWidget* parent = nullptr);
    void OnReset();
    QPushButton* ResetButton() const { return m_btnReset; }

protected:
    void CreateExtraControls() override;

private:
    QPushButton* m_btnReset = nullptr;
};

// A direction picked with two radio buttons; renders at once, without the timer.
class CDlgCurtain final : public CDlgFilterPreview {
    Q_OBJECT
public:
    explicit CDlgCurtain(CPaintImage* image, QWidget* parent = nullptr);
    void OnDirection(int direction);
    QRadioButton* DirectionButton(int direction) const { return direction ? m_btnVertical : m_btnHorizontal; }

protected:
    void CreateExtraControls() override;
    void OnViewChanged() override { OnTimer(); }

private:
    QRadioButton* m_btnHorizontal = nullptr;
    QRadioButton* m_btnVertical = nullptr;
};

// The dialog of a filter command, nullptr when the command has none here.
std::unique_ptr<CDlgFilterPreview> CreateFilterDialog(UINT nID, CPaintImage* image, QWidget* parent = nullptr);
bool HasFilterDialog(UINT nID);
