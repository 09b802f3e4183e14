// Effects of dialogs that nothing opens: they change nothing.
#include "image/paint_image.h"

void CPaintImage::BumpMap(Bitmap*, Bitmap*, int, int, int, int, int, double, int, double, int, int, int, BOOL) {}

void CPaintImage::DeInterlace(Bitmap*, int, int, int, int, int, BOOL) {}
