#include "view/picture_read.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <memory>
#include <new>

#include "platform/parallel_rows.h"
#include "platform/user_file_reads_qt.h"

namespace {

int ScreenDpi(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->physicalDotsPerInchX() : screen->physicalDotsPerInchY()) : 96.0;
    return dpi >= 1.0 && std::isfinite(dpi) && dpi < 1e6 ? int(dpi) : 96;
}

int HeadCode(CPaintImage::LoadHead head)
{
    switch (head) {
    case CPaintImage::LoadHead::Ready: return BITMAP_SUCCESS;
    case CPaintImage::LoadHead::BadFormat: return BITMAP_ERROR_FILE_FORMAT;
    case CPaintImage::LoadHead::NotRegular:
    case CPaintImage::LoadHead::Unreadable: break;
    }
    return BITMAP_ERROR_FILE_OPEN;
}

} // namespace

int ScreenDpiX() { return ScreenDpi(true); }
int ScreenDpiY() { return ScreenDpi(false); }

bool ReadPicture(const std::string& path, PictureRead& out)
{
    // (The screen is asked here: a reader's thread asks no screen.)
    const int dpiX = ScreenDpiX(), dpiY = ScreenDpiY();
    // Held by the reader too: a read given up winds down into it.
    auto read = std::make_shared<PictureRead>();
    if (!ReadUserFile([read, path, dpiX, dpiY] {
            try {
                CSize target;
                read->head = CPaintImage::ReadLoadHead(path, dpiX, dpiY, target);
                read->rc = read->head == CPaintImage::LoadHead::Ready
                               ? CPaintImage::DecodeForLoad(path, target, read->pixels, read->info)
                               : HeadCode(read->head);
            } catch (const std::bad_alloc&) {
                // Said as short of memory, not as a file that cannot be opened.
                read->head = CPaintImage::LoadHead::Ready;
                read->rc = BITMAP_ERROR_NO_MEMORY;
            } catch (...) {
                read->head = CPaintImage::LoadHead::Ready;
                read->rc = BITMAP_ERROR_BAD_DATA;
            }
            if (CancelScope::Cancelled()) {
                read->pixels.Free(); // stopped part way: nothing of it is kept
                read->rc = BITMAP_ERROR_CANCELLED;
            }
        }))
        return false;
    out = std::move(*read);
    return true;
}
