// Paints overlay figures with the inverting look: plain figures invert the
// pixels under them, patterned ones are XORed with the marching-ants band
// pattern of phase. The painter must draw on a raster image (a back
// buffer), where the raster operations are exact.
#pragma once

class QPainter;
class ViewOverlay;

void PaintOverlayItems(QPainter& painter, const ViewOverlay& overlay, int phase);
