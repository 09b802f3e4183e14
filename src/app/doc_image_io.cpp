#include "app/doc_image_io.h"

#include <Magick++.h>

#include <vector>

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/message_sink.h"

extern COLORREF g_crBackground;

namespace {

void FinishImage(CPaintImage& image, const std::string& path)
{
    image.m_bmpBase.Copy(image.m_bmpDisplay);
    image.m_nWidth = image.m_bmpDisplay.GetWidth();
    image.m_nHeight = image.m_bmpDisplay.GetHeight();
    image.m_nBitsPerPixel = 24;
    image.m_nColorMode = 4; // RGB
    image.m_strPath = path;
    image.m_bmpDisplay.SetFileName(path);
    image.StartHistory(1);
}

const char* MagickName(int code)
{
    switch (code) {
    case 10: return "JPEG";
    case 6: return "BMP3";
    case 76: return "PSD";
    case 3: return "TIFF";
    case 108: return "CUT";
    case 56: return "PICT";
    case 142: return "SGI";
    case 54: return "WPG";
    case 1: return "PCX";
    default: return nullptr;
    }
}

} // namespace

bool DocLoadImage(CPaintImage& image, const std::string& path)
{
    try {
        Magick::Image in;
        in.read(path);
        const int w = static_cast<int>(in.columns()), h = static_cast<int>(in.rows());
        if (w <= 0 || h <= 0 || image.m_bmpDisplay.Create(w, h, 24) != 1) {
            AfxMessageBox("올바른 파일 형식이 아닙니다.", MB_OK | MB_ICONERROR);
            return false;
        }
        std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
        for (int y = 0; y < h; ++y) {
            in.write(0, y, w, 1, "BGR", Magick::CharPixel, row.data());
            image.m_bmpDisplay.PutRow(row.data(), y, w * 3);
        }
        FinishImage(image, path);
        return true;
    } catch (const std::exception&) {
        AfxMessageBox("올바른 파일 형식이 아닙니다.", MB_OK | MB_ICONERROR);
        return false;
    }
}

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground) != FALSE;
}

int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality)
{
    const char* magick = MagickName(formatCode);
    if (!magick || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return -1;
    try {
        const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            bitmap.GetRow(pixels.data() + static_cast<std::size_t>(y) * w * 3, y, w * 3);
        Magick::Image out(w, h, "BGR", Magick::CharPixel, pixels.data());
        out.magick(magick);
        out.depth(8);
        if (bits == 8)
            out.quantizeColors(256), out.quantize();
        if (quality > 0)
            out.quality(quality);
        out.write(std::string(magick) + ":" + path);
        return 0;
    } catch (const std::exception&) {
        return -2;
    }
}
