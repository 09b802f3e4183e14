/*
 * Connects the image model to Qt's clipboard by converting between packed DIBs, Bitmap and QImage.
 * Going out, a DIB is first read into a Bitmap, and BitmapToClipboardImage then picks the QImage
 * format by depth; PutPicture enters at that second step and skips the DIB. Coming in,
 * ClipboardImageToDib picks the Bitmap depth from the QImage format and packs the result.
 * Throughout, a lack of memory is thrown as std::bad_alloc, while a missing or malformed picture
 * gives false or a null image.
 */
#include "platform/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/bitmap.h"
#include "platform/bitmap_qt.h"
#include "platform/clipboard.h"

namespace {

class QtClipboard : public SystemClipboard {
public:
    bool HasDib() const override
    {
        const QMimeData* data = Board() ? Board()->mimeData() : nullptr;
        return data && data->hasImage();
    }
    bool HasAnyFormat() const override
    {
        const QMimeData* data = Board() ? Board()->mimeData() : nullptr;
        return data && !data->formats().isEmpty();
    }
    bool GetDib(std::vector<std::uint8_t>& dib) override
    {
        // HasDib also covers a missing board, so Board() can be dereferenced below.
        if (!HasDib())
            return false;
        return ClipboardImageToDib(Board()->image(), dib);
    }
    bool PutDib(const std::vector<std::uint8_t>& dib) override
    {
        if (!Board())
            return false;
        // A malformed DIB comes back as a null image, which Put refuses.
        const QImage image = DibToClipboardImage(dib.data(), dib.size());
        return Put(image);
    }
    bool PutPicture(const Bitmap& picture) override
    {
        if (!Board())
            return false;
        return Put(BitmapToClipboardImage(picture));
    }
    bool Empty() override
    {
        QClipboard* board = Board();
        if (!board)
            return false;
        board->clear();
        return true;
    }

private:
    // Callers must have checked Board() first, since it is dereferenced here. A null image is
    // turned away before the clipboard is touched, so the old content stays.
    static bool Put(const QImage& image)
    {
        if (image.isNull())
            return false;
        Board()->setImage(image);
        return true;
    }
    // Null unless the running application is a QGuiApplication, for instance under a plain
    // QCoreApplication; the queries then report an empty clipboard and the writes return false.
    static QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
};

// The table has exactly the asked number of entries: a shorter palette is filled up with black, a
// longer one is cut.
QVector<QRgb> ColorTable(const std::vector<RGBQUAD>& palette, int entries)
{
    QVector<QRgb> table(entries, qRgb(0, 0, 0));
    for (int i = 0; i < entries && i < int(palette.size()); ++i)
        table[i] = qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    return table;
}

// The reverse of ColorTable, with the same filling and cutting, so callers can pass Bitmap::Create
// a fixed colour count whatever the image carries.
std::vector<RGBQUAD> Palette(const QImage& image, int entries)
{
    std::vector<RGBQUAD> palette(entries, RGBQUAD{0, 0, 0, 0});
    const QVector<QRgb> table = image.colorTable();
    for (int i = 0; i < entries && i < table.size(); ++i)
        palette[i] = RGBQUAD{BYTE(qBlue(table[i])), BYTE(qGreen(table[i])), BYTE(qRed(table[i])), 0};
    return palette;
}

} // namespace

void InstallQtClipboard()
{
    // SetSystemClipboard keeps the pointer without owning it, so the object has to outlive this
    // call.
    static QtClipboard board;
    SetSystemClipboard(&board);
}

QImage BitmapToClipboardImage(const Bitmap& bmp)
{
    if (!bmp.IsAllocated())
        return {};
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    // Qt says no room by a null image; the caller must hear it as such.
    const auto made = [](QImage image) {
        if (image.isNull())
            throw std::bad_alloc();
        return image;
    };
    switch (bmp.GetBitsPerPixel()) {
    case 1:
    case 8: {
        const bool mono = bmp.GetBitsPerPixel() == 1;
        QImage image = made(QImage(w, h, mono ? QImage::Format_Mono : QImage::Format_Indexed8));
        image.setColorTable(ColorTable(bmp.GetPalette(), mono ? 2 : 256));
        // The two row lengths, padding included, may differ; copying the shorter one stays inside
        // both rows.
        const int bytes = std::min<int>(bmp.GetBytesPerLine(), image.bytesPerLine());
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), bmp.RowPtr(y), std::size_t(bytes));
        return image;
    }
    case 4: {
        QImage image = made(QImage(w, h, QImage::Format_Indexed8));
        image.setColorTable(ColorTable(bmp.GetPalette(), 16));
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            // Indexed8 takes one byte per pixel, so the 4-bit indices are unpacked one by one
            // instead of copying the row.
            for (int x = 0; x < w; ++x)
                row[x] = uchar(bmp.GetIndex(y, x));
        }
        return image;
    }
    // copy() gives the image pixels of its own, so it does not depend on the bitmap's rows.
    case 24: return made(BitmapImageView(bmp).copy());
    default: {
        // Other depths go to 24 bits on a copy of their own.
        Bitmap deep;
        int rc = deep.Copy(bmp);
        if (rc == BITMAP_SUCCESS)
            rc = deep.ColorRes(24, CRF_BYTEORDERBGR);
        if (rc == BITMAP_ERROR_NO_MEMORY)
            throw std::bad_alloc();
        // The deep copy matters here, because the local bitmap is gone once the function returns.
        // A failure other than lack of memory yields a null image.
        return rc == BITMAP_SUCCESS ? made(BitmapImageView(deep).copy()) : QImage();
    }
    }
}

QImage DibToClipboardImage(const std::uint8_t* dib, std::size_t size)
{
    Bitmap bmp;
    const int rc = dib ? bmp.ConvertFromDIB(dib, size) : BITMAP_ERROR_INV_PARAMETER;
    if (rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    return rc == BITMAP_SUCCESS ? BitmapToClipboardImage(bmp) : QImage();
}

namespace {

// A picture there is no room for is said as such (std::bad_alloc), not as
// no picture.
bool Made(int rc)
{
    if (rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    return rc == BITMAP_SUCCESS;
}

// A converted copy of a picture that is there; null only when Qt had no room.
QImage Converted(const QImage& source, QImage::Format format)
{
    QImage image = source.convertToFormat(format);
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

} // namespace

bool ClipboardImageToDib(const QImage& source, std::vector<std::uint8_t>& dib)
{
    if (source.isNull())
        return false;
    const int w = source.width(), h = source.height();
    Bitmap bmp;
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
        // MonoLSB keeps its pixels in the opposite bit order within each byte; after conversion to
        // Mono the rows can be copied bytewise.
        const QImage image = Converted(source, QImage::Format_Mono);
        const std::vector<RGBQUAD> palette = Palette(image, 2);
        if (!Made(bmp.Create(w, h, 1, palette.data(), 2)))
            return false;
        const int bytes = std::min<int>(bmp.GetBytesPerLine(), image.bytesPerLine());
        for (int y = 0; y < h; ++y)
            std::memcpy(bmp.RowPtr(y), image.constScanLine(y), std::size_t(bytes));
    } else if (source.format() == QImage::Format_Indexed8) {
        // The colour count decides the depth, not the indices in use: 16 colours give 4 bits and a
        // 16-entry palette, 17 give 8 bits and 256 entries.
        const int bits = source.colorCount() <= 16 ? 4 : 8;
        const std::vector<RGBQUAD> palette = Palette(source, 1 << bits);
        if (!Made(bmp.Create(w, h, bits, palette.data(), 1 << bits)))
            return false;
        for (int y = 0; y < h; ++y) {
            const uchar* row = source.constScanLine(y);
            // The mask keeps an index within the palette: at 4 bits, 18 is stored as 18 & 15 = 2.
            for (int x = 0; x < w; ++x)
                bmp.SetIndex(y, x, row[x] & ((1 << bits) - 1));
        }
    } else {
        QImage image;
        if (source.hasAlphaChannel()) {
            // A DIB has no transparency: what shows through is white.
            image = QImage(w, h, QImage::Format_BGR888);
            if (image.isNull())
                throw std::bad_alloc();
            image.fill(Qt::white);
            QPainter p(&image);
            p.drawImage(0, 0, source);
        } else {
            // BGR888 has the byte order of the bitmap's 24-bit rows, so these can be copied
            // without swapping channels.
            image = Converted(source, QImage::Format_BGR888);
        }
        if (!Made(bmp.Create(w, h, 24)))
            return false;
        // Only the pixel bytes are copied, since the padding at the end of the rows may differ.
        for (int y = 0; y < h; ++y)
            std::memcpy(bmp.RowPtr(y), image.constScanLine(y), std::size_t(w) * 3);
    }
    return Made(bmp.ConvertToDIB(dib));
}
