// What the gradient editor does, apart from drawing: the list of gradients
// it shows, the current gradient, and the mouse work on the handle bar
// (select, drag, split, merge) in the dialog's client coordinates. The
// dialog only paints this state and runs the file and colour dialogs.
#pragma once

#include <memory>
#include <string>

#include "models/gradient.h"
#include "platform/wintypes.h"

// Bar pixel of a position (0..449) and back (not clamped).
int GradientPosToX(double p);
double GradientXToPos(int x);

struct GradientHit {
    enum Kind { None, Boundary, Midpoint };
    Kind kind = None;
    // Boundary: 0 the left end .. Count() the right end (boundary i is the
    // left edge of segment i). Midpoint: its segment. None: the segment under
    // the point, or -1.
    int index = -1;
};

class GradientEditModel {
public:
    // Drag modes.
    enum : int { kIdle = 0, kDragBoundary = 1, kDragMidpoint = 2, kMissed = 3 };
    // What a mouse call changed, for the dialog to repaint.
    enum : unsigned {
        kNothing = 0,
        kGradient = 1,  // segments or colours: strip and handle bar
        kSelection = 2, // the selected boundary: the opacity field
        kHandles = 4,   // the handle bar only
        kCapture = 8,   // the press starts a capture of the mouse
    };

    // Reads the caller's file into the list and makes the caller's gradient
    // current; without one, the list's first gradient, else a default one.
    void StartUp(const std::string& path, std::shared_ptr<Gradient> callerGradient, int index);
    // The same with the file already read (into gradients; empty when it
    // could not be).
    void StartUp(GradientList gradients, std::shared_ptr<Gradient> callerGradient, int index);

    Gradient& Current() { return *m_pGradient; }
    const std::shared_ptr<Gradient>& CurrentPtr() const { return m_pGradient; }
    const GradientList& List() const { return m_listGradients; }
    int Count() const { return static_cast<int>(m_listGradients.size()); }
    int Index() const { return m_nIndex; }
    bool IsEntry(int i) const { return i >= 0 && i < Count(); }

    // ---- the handle bar (dialog client coordinates) ----
    // x: bar x as each caller offsets it; y: client y.
    GradientHit HitTest(int x, int y) const;
    unsigned LeftPress(int mx, int my);
    // A move with the left button held.
    unsigned MouseMove(int mx, int my);
    void LeftRelease() { m_nDragMode = kIdle; }
    unsigned RightPress(int mx, int my);
    // The boundary a double-click names, or -1; changes nothing.
    int BoundaryAtDoubleClick(int mx, int my) const;
    // Colour of a boundary (both sides of an inner one); opacity stays.
    bool SetBoundaryColor(int boundary, COLORREF color);
    int DragMode() const { return m_nDragMode; }
    // The handle to draw on top: nearest the last pointer x.
    GradientHit TopHandle() const;

    // ---- by keys ----
    // Selects the boundary after (dir 1) or before (-1) the selected one,
    // the first one when none is; the ends stop it.
    unsigned SelectNextBoundary(int dir);
    // Moves the selected inner boundary d pixels, as a drag there would;
    // the ends do not move.
    unsigned MoveSelectedBoundary(int d);

    // ---- editing ----
    // Splits segment s at p; the boundary at s's left becomes selected.
    bool Split(int s, double p);
    // Removes an inner boundary; ends and other boundaries change nothing.
    bool Merge(int boundary);
    // Moves the dragged handle toward bar x (drag modes 1 and 2).
    void DragHandle(int x);

    // ---- the selected boundary and its opacity ----
    int SelectedBoundary() const { return m_nBoundary; }
    bool HasSelection() const { return m_nBoundary >= 0 && m_nBoundary <= m_pGradient->Count(); }
    void ClearSelection() { m_nBoundary = -1; }
    // The boundary's opacity in percent, truncated (0.555 -> 55).
    int SelectedOpacityPercent() const;
    // Sets the selected boundary's opacity (clamped to 0..100); false when
    // no boundary is selected.
    bool ApplyOpacityPercent(int percent);

    // ---- the list ----
    // Makes row i current; an index naming no row changes nothing.
    bool SelectGradient(int i);
    enum LoadResult { kLoaded, kUnreadable, kNoGradient };
    // Replaces the list with the file's gradients; on failure nothing changes.
    LoadResult Load(const std::string& path);
    // The same in steps, so that the read can run off the window's thread:
    // the gradients a file gave (ReadGradientFile); none changes nothing.
    LoadResult Adopt(GradientList read);
    bool Save(const std::string& path) const;
    // What Save writes.
    std::string FileText() const;
    // Appends a copy of the current gradient named nameUtf8 and makes it current.
    void New(const std::string& nameUtf8);
    // 0, or the string id of the message to show (nothing changed then).
    UINT Copy();
    UINT Delete();
    UINT CanRename() const;
    void Rename(const std::string& nameUtf8);

private:
    void SetCurrent(std::shared_ptr<Gradient> g);
    void Select(int boundary) { m_nBoundary = boundary; }
    int HandleX(const GradientHit& hit) const;

    GradientList m_listGradients;
    std::shared_ptr<Gradient> m_pGradient = Gradient::MakeDefault();
    int m_nIndex = 0;
    int m_nLastX = 0;
    int m_nDragMode = kIdle;
    int m_nSegment = -1;  // the segment a drag works on
    int m_nBoundary = -1; // the selected boundary, -1 none
};
