// What the option panels ask of the window around them: the active view's
// zoom, the crop of the active image, the floating selection's opacity and
// where the keyboard goes when it leaves the bar.
// The main frame implements it; without one the panels only keep values.
#pragma once

class OptionBarHost {
public:
    virtual ~OptionBarHost() = default;
    // A document window with a view is active.
    virtual bool HasActiveView() const = 0;
    virtual void ZoomActualSize() = 0;
    virtual void ZoomToFit() = 0;
    // Sets the active view's zoom; the rulers are redrawn when asked.
    virtual void SetZoom(float zoom, bool refreshRulers) = 0;
    // Crops the active image to the crop tool's pending frame.
    virtual void CropImage() = 0;
    // Composites the active image's floating selection again at an opacity.
    virtual void RecompositeSelection(int opacityPercent) = 0;
    // Gives the keyboard to the active view, or to the workspace without one.
    virtual void FocusActiveView() = 0;
};
