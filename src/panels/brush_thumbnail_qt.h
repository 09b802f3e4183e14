// The pictures of tips and of the current dab: the coverage picture in a
// white box with the tip's width written over it.
#pragma once

#include <QImage>

struct BrushTip;

// A coverage array drawn into a box x box picture by the coverage picture rule
// (full coverage black on white).
QImage MakeCoverageImage(const unsigned char* coverage, int width, int height, int box);

// A 30 x 30 gallery thumbnail; an edited tip's width is written in red.
QImage MakeTipThumbnail(const BrushTip& tip, bool edited = false);
// The 48 x 48 preview of a dab (mask of width x height).
QImage MakeDabPreview(const unsigned char* mask, int width, int height);
