// The gradient tool's panel: opacity, shape, blend mode and colour mode, a
// preview strip of the colours the gradient will use, and the custom
// gradient read from "Gradients/aa.gdt" that the gradient fill asks colours of.
#pragma once

#include <QImage>

#include <functional>
#include <memory>

#include "controls/option_panel.h"
#include "models/gradient_file.h"

class CDlgGradientOpt : public COptionPanel {
    Q_OBJECT
public:
    // programDir: the folder that holds "Gradients".
    explicit CDlgGradientOpt(const QString& programDir = QString(), QWidget* parent = nullptr);
    ~CDlgGradientOpt() override;

    int Opacity() const { return std::clamp(GetDlgItemInt(1463), 0, 100); }
    int Mode() const { return GetClampedValue("P Mode"); }
    int Shape() const { return GetClampedValue("G Mode"); }
    // 0 RGB, 1 HSV, 2 transparent, 3 custom; 0 at every start.
    int ColorMode() const { return m_nColorMode; }
    void SetColorMode(int mode);

    // Takes the first gradient of the file; an unreadable file keeps the
    // current gradient (at start, the built-in foreground-to-background one).
    void ReadGradientFile(const QString& path);
    // The custom gradient as the fill uses it (never null).
    std::shared_ptr<const Gradient> CurrentGradient() const;
    // The colour of the custom gradient at t, each component 0..1.
    void GetSegmentColor(double t, double* red, double* green, double* blue, double* alpha) const;
    // Renders the preview; DrawPreview also repaints it (the colour mixer
    // calls it when a colour changes).
    void RenderPreview();
    void DrawPreview();
    const QImage& Preview() const { return m_bmpPreview; }
    // The preview colour at t in the current colour mode.
    void PreviewColor(double t, double* red, double* green, double* blue, double* alpha) const;

    QString m_strGradientPath;
    int m_nSelected = 0;
    // Never null: without a readable file, a built-in gradient from the
    // foreground to the background colour (following the colours).
    std::shared_ptr<Gradient> m_pGradient;
    bool UsesBuiltInGradient() const { return m_pBuiltIn && m_pGradient == m_pBuiltIn; }

    // Opens the gradient editor on a file, its list index and a gradient;
    // true after OK, with the three as the editor left them. The editor lives
    // with the panels, so the main frame hands it in; without it a click on
    // the preview opens nothing.
    using GradientEditor = std::function<bool(QString& path, int& index, std::shared_ptr<Gradient>& gradient)>;
    void SetGradientEditor(GradientEditor editor) { m_editGradient = std::move(editor); }
    // Opens the editor on the current gradient; after OK the panel takes the
    // edited gradient and its colour mode becomes 사용자 정의, so that the
    // gradient tool draws what was edited. False when nothing changed.
    bool EditCurrentGradient();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nColorMode = 0;
    GradientEditor m_editGradient;
    std::shared_ptr<Gradient> m_pBuiltIn;
    QImage m_bmpPreview;
};
