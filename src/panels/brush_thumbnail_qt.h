// The pictures of tips and of the current dab: the coverage picture in a
// white box with the tip's width written above it (the thumbnails) or over
// its corner (the dab's preview).
#pragma once

#include <QImage>

struct BrushTip;

// A coverage array drawn into a box x box picture by the coverage picture rule
// (full coverage black on white).
QImage MakeCoverageImage(const unsigned char* coverage, int width, int height, int box);

// A 30 x 30 gallery thumbnail: the tip's width in the top rows (red for an
// edited tip), its coverage picture in the square below.
QImage MakeTipThumbnail(const BrushTip& tip, bool edited = false);
// How many top rows of a thumbnail the width takes.
int TipThumbnailNumberHeight();
// The 48 x 48 preview of a dab (mask of width x height).
QImage MakeDabPreview(const unsigned char* mask, int width, int height);
