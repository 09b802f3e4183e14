// The arithmetic of the bitmap sliders, free of any widget.
#pragma once

// Trackbar notification codes.
enum : int {
    TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
    TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8,
};

struct SliderGeometry {
    int width = 0;      // client width
    int minimum = 0;
    int maximum = 0;
    int margin = 0;     // free pixels at each end
    int thumbWidth = 0;

    int Track() const { return width - 2 * margin - thumbWidth; }
    long long Range() const { return static_cast<long long>(maximum) - minimum; }
    // Left edge of the thumb for a position. An empty range or track puts the
    // thumb at the start.
    int ThumbX(int pos) const;
    // The position under a client x, clamped to the range. False (and *pos
    // untouched) when the range or the track is empty: nothing can move.
    bool PosFromX(int x, int* pos) const;
};

// The trackbar keys: the new position and its code for Page Up/Down, End,
// Home, Left/Up and Right/Down (Qt key codes). Returns -1 for any other key.
int SliderKeyStep(int key, int pos, int minimum, int maximum, int line, int page, int* newPos);
// Whether a key-up of this key ends a keyboard track.
bool IsSliderTrackKey(int key);

// Gamma thumb between the black and white thumbs: h log10(1/gamma) + black +
// h + 0.5, truncated, with h = (white - black) / 2, kept inside black..white.
// A gamma of 0 or below (or not a number) leaves `current`.
int MultiSliderGammaX(int black, int white, double gamma, int current);
