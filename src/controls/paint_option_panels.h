// The option panels of the painting tools. Each keeps its values in its own
// profile section; the stroke engines read them when a stroke begins, some
// from the values and some as the number shown in a panel edit.
#pragma once

#include "controls/option_panel.h"

// Control identifiers the tools read edits by.
enum : UINT {
    IDC_OPACITY_EDIT = 1463,
    IDC_SPACE_EDIT = 1461,
    IDC_THIRD_EDIT = 1462,
    IDC_MODE_LIST = 1466,
    IDC_RANGE_LIST = 1467,
};

// "Pencil": Opacity, Space, Mode.
class CDlgPencilOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgPencilOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Mode() const { return GetClampedValue("Mode"); }
};

// "Paint Brush": Opacity, Space, Pressure (fade length), P Mode, Fade.
class CDlgPaintBrushOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgPaintBrushOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Pressure() const { return GetClampedValue("Pressure"); }
    int Mode() const { return GetClampedValue("P Mode"); }
    int Fade() const { return GetClampedValue("Fade"); }

protected:
    bool CanOpenSlider(const Row& row) const override;
    void OnValueChanged(std::string_view key) override;

private:
    void EnableFade();
};

// "Eraser": Opacity, Space, Hard (transparent mode). Its edits take any number.
class CDlgEraserOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgEraserOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Hard() const { return GetClampedValue("Hard"); }
};

// "Air Brush": Opacity, Space, Pressure, Mode. The airbrush reads the edits.
class CDlgAirBrushOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgAirBrushOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Pressure() const { return GetClampedValue("Pressure"); }
    int Mode() const { return GetClampedValue("Mode"); }
};

// "Tube" (photo brush): Opacity, Space. Its edits take any number.
class CDlgTubeOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgTubeOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
};

// "Stamp": Opacity, Space, Mode.
class CDlgStampOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgStampOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Mode() const { return GetClampedValue("Mode"); }
};

// "ConvolveB" (blur and sharpen): Opacity, Space, Pressure, read from the edits.
class CDlgConvolveOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgConvolveOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Pressure() const { return GetClampedValue("Pressure"); }
};

// "Smudge": Opacity, Pressure, read from the edits.
class CDlgSmudgeOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgSmudgeOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Pressure() const { return GetClampedValue("Pressure"); }
};

// "Dodge" (lighten and darken): Opacity, Space, Pressure (exposure), P Mode,
// D Mode (0 highlights, 1 midtones, 2 shadows).
class CDlgDodgeOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgDodgeOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Space() const { return GetClampedValue("Space"); }
    int Pressure() const { return GetClampedValue("Pressure"); }
    int Mode() const { return GetClampedValue("P Mode"); }
};

// "Art1": the effect brushes' Opacity and Intensity; the view sets the title
// and the intensity caption for the chosen effect.
class CDlgArtBrushOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgArtBrushOpt(QWidget* parent = nullptr);
    int Opacity() const { return GetClampedValue("Opacity"); }
    int Intensity() const { return GetClampedValue("Intensity"); }
    // Title 1541, caption 1480 (null keeps it), and caption with edit 1462
    // shown or hidden together.
    void SetEffectTexts(const QString& title, const QString* caption, bool captionShown);
};
