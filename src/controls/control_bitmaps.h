// Bitmaps of the common controls, by resource id. Bitmap art of the program
// (:/art/bitmap/<id>.svg or .png) wins; the controls' own small pictures
// (slider thumbs, drop button, font-type icons) are drawn here in code so the
// controls work without any art files.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

#include "platform/wintypes.h"

// Resource ids of the pictures drawn here.
enum : UINT {
    IDB_SLIDER_THUMB = 20050,   // 11 x 6, image-slider thumb
    IDB_LEVELS_BLACK = 20074,   // levels thumbs (stretched to the thumb size)
    IDB_LEVELS_WHITE = 133,
    IDB_LEVELS_GAMMA = 20075,
    IDB_DROP_UP = 138,          // 14 x 16, top 14 x 15 drawn
    IDB_DROP_DOWN = 139,
    IDB_FONT_TYPES = 6236,      // 30 x 12, two 15 x 12 icons, magenta key
};

// Light grey that the controls' pictures use as background; it becomes the
// palette's button colour when a picture is loaded mapped.
constexpr QRgb kMappedGrey = 0xFFC0C0C0u;
constexpr QRgb kMagentaKey = 0xFFFF00FFu;

// The picture of an id as 32-bit RGB, or a null image when there is none.
QImage LoadBitmapRes(UINT id);

// Every pixel of colour `from` becomes `to` (alpha ignored in the compare).
QImage MapBitmapColor(const QImage& image, QRgb from, QRgb to);

// The picture with light grey mapped to `face` (the button face).
QImage LoadMappedBitmap(UINT id, const QColor& face);
