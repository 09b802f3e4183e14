#include "image/paint_image.h"

#include "image/undo_step.h"

unsigned int g_nImageColors = 16777216;
RGBQUAD* g_pImagePalette = nullptr;

CPaintImage::CPaintImage() = default;

CPaintImage::~CPaintImage()
{
    delete[] m_pMask;
    delete[] m_pFloatMask;
}
