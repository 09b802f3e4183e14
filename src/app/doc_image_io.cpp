#include "app/doc_image_io.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <new>

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/parallel_rows.h"
#include "platform/user_file_reads_qt.h"

#include "image/global_colors.h"

bool DocLoadImage(CPaintImage& image, const std::string& path)
{
    // Placeable metafiles are sized at the screen's real resolution.
    int dpiX = 96, dpiY = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = std::max(1, static_cast<int>(screen->physicalDotsPerInchX()));
        dpiY = std::max(1, static_cast<int>(screen->physicalDotsPerInchY()));
    }
    // Held by the reader too: a read given up winds down into it.
    struct Load {
        CPaintImage::LoadHead head = CPaintImage::LoadHead::Unreadable;
        CSize target;
        Bitmap pixels;
        ImageSourceInfo info;
        int rc = BITMAP_ERROR_NO_MEMORY;
    };
    auto load = std::make_shared<Load>();
    const bool read = ReadUserFile([load, path, dpiX, dpiY] {
        try {
            load->head = CPaintImage::ReadLoadHead(path, dpiX, dpiY, load->target);
            if (load->head == CPaintImage::LoadHead::Ready)
                load->rc = CPaintImage::DecodeForLoad(path, load->target, load->pixels, load->info);
        } catch (const std::bad_alloc&) {
            // Said as short of memory, not as a file that cannot be opened.
            load->head = CPaintImage::LoadHead::Ready;
            load->rc = BITMAP_ERROR_NO_MEMORY;
        } catch (...) {
            load->head = CPaintImage::LoadHead::Ready;
            load->rc = BITMAP_ERROR_BAD_DATA;
        }
        if (CancelScope::Cancelled()) {
            load->pixels.Free(); // stopped part way: nothing of it is kept
            load->rc = BITMAP_ERROR_CANCELLED;
        }
    });
    if (!read || !CPaintImage::ReportLoadHead(load->head, path))
        return false;
    return image.FinishLoad(path, load->rc, load->pixels, load->info) != FALSE;
}

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground()) != FALSE;
}

int DocWriteBitmap(const Bitmap& bitmap, AtomicFile& file, AtomicFile& palette, int formatCode, int bits, int quality)
{
    const int rc = WriteBitmapInto(file, palette, bitmap, formatCode, bits, quality);
    return rc == BITMAP_SUCCESS ? 0 : (rc < 0 ? rc : -1);
}
