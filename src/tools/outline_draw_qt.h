// Draws a selection outline with an inverting pattern: drawing the same
// segments twice leaves the picture as it was. Used for the outline the
// selection tools drag, painted in the view's overlay.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPainter>

#include "tools/mask_ops.h"

// Each horizontal or vertical segment covers the pixels from one end to the
// other, both included ((5,10)-(5,3) covers rows 3..10 of column 5); other
// segments are drawn as lines with the painter's pen. pattern is the
// marquee's brush of its current phase; op defaults to pattern XOR screen.
void DrawOutlineSegments(QPainter& painter, const OutlineSegment* segments, int count, const QBrush& pattern,
                         QPainter::CompositionMode op = QPainter::RasterOp_SourceXorDestination);

// The same into an image (RGB32 or ARGB32_Premultiplied, as raster
// operations need).
void DrawOutlineSegments(QImage& target, const OutlineSegment* segments, int count, const QBrush& pattern,
                         QPainter::CompositionMode op = QPainter::RasterOp_SourceXorDestination);

// An 8 x 8 two-colour pattern of diagonal stripes, shifted by phase 0..7: the
// "marching ants" look.
QImage MakeMarqueePattern(int phase);
