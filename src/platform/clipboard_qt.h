// The desktop's clipboard behind SystemClipboard: pictures travel as QImage,
// indexed ones with their colour table, so the colour mode survives a copy
// and paste (and other programs get PNG or BMP from Qt).
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

class Bitmap;

// Installs the desktop clipboard for the image model (once; later calls do nothing).
void InstallQtClipboard();

// A picture as the clipboard's image, copied from its rows: 1 bit as
// Format_Mono, 4 bits as Format_Indexed8 with 16 colours, 8 bits with 256,
// deeper ones as Format_BGR888. Null without pixels; std::bad_alloc when
// there is no room for it.
QImage BitmapToClipboardImage(const Bitmap& bmp);
// The same from a packed DIB; null also when the DIB is malformed.
QImage DibToClipboardImage(const std::uint8_t* dib, std::size_t size);
// An image as a packed DIB at the depth it carries (the reverse of the
// above; an indexed image of at most 16 colours becomes 4 bits); other
// formats become 24 bits, transparent parts over white. False for a null
// image; std::bad_alloc when there is no room for the copy.
bool ClipboardImageToDib(const QImage& image, std::vector<std::uint8_t>& dib);
