// Drag and drop of the image view: the whole image dragged out with the move
// tool, and files or image data dropped in as a floating selection.
#include "view/view_drop.h"

#include <cstring>
#include <memory>
#include <new>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "image/edit_ops.h"
#include "image/paint_image.h"
#include "view/picture_read.h"
#include "platform/bitmap_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"
#include "view/paint_view.h"

namespace {

ImageDragRunner& DragRunner()
{
    static ImageDragRunner runner;
    return runner;
}

const char* const kDibMime = "application/x-qt-windows-mime;value=\"DeviceIndependentBitmap\"";

// Whether a bitmap call succeeded; short of memory it throws, so that no
// room for a picture is not taken for a file that cannot be read.
bool Made(int rc)
{
    if (rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    return rc == BITMAP_SUCCESS;
}

bool OffersPicture(const QMimeData* data)
{
    if (!data)
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return data->hasImage() || data->hasFormat("image/bmp") || data->hasFormat(kDibMime);
}

// A packed DIB, or a BMP file whose 14-byte file header is skipped.
Bitmap FromDib(const QByteArray& bytes)
{
    Bitmap bmp;
    std::size_t skip = 0;
    if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M')
        skip = 14;
    if (std::size_t(bytes.size()) <= skip)
        return bmp;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + skip;
    if (!Made(bmp.ConvertFromDIB(p, std::size_t(bytes.size()) - skip)))
        bmp.Free();
    return bmp;
}

// A dropped file is read as File > Open reads. Empty when it could not be
// read or the user gave it up; std::bad_alloc when there was no room.
Bitmap ReadDroppedFile(const QString& path)
{
    PictureRead read;
    if (!ReadPicture(UserPathBytes(path), read))
        return {};
    if (read.rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    if (read.rc != BITMAP_SUCCESS)
        read.pixels.Free();
    return std::move(read.pixels);
}

} // namespace

void SetImageDragRunner(ImageDragRunner runner) { DragRunner() = std::move(runner); }

Bitmap BitmapFromImage(const QImage& image)
{
    Bitmap bmp;
    if (image.isNull())
        return bmp;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::bad_alloc(); // Qt had no room for the copy
    if (!Made(bmp.Create(rgb.width(), rgb.height(), 24))) {
        bmp.Free();
        return bmp;
    }
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* s = rgb.constScanLine(y);
        std::uint8_t* d = bmp.RowPtr(y);
        for (int x = 0; x < rgb.width(); ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return bmp;
}

Bitmap PictureFromMimeData(const QMimeData* data)
{
    if (!data)
        return {};
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty()) {
        // Only the first file is pasted; files are read, never run.
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                return ReadDroppedFile(UserPathFromUrl(url));
    }
    if (data->hasImage())
        return BitmapFromImage(qvariant_cast<QImage>(data->imageData()));
    if (data->hasFormat(kDibMime))
        return FromDib(data->data(kDibMime));
    if (data->hasFormat("image/bmp"))
        return FromDib(data->data("image/bmp"));
    return {};
}

void CPaintView::StartImageDrag()
{
    CPaintImage* image = GetViewImage();
    if (!image || !image->m_bmpDisplay.IsAllocated())
        return;
    // The move tool moves a floating selection instead.
    if (image->m_pFloatMask || m_bLButtonDown != 1)
        return;
    auto* data = new QMimeData;
    data->setImageData(BitmapToImage(image->m_bmpDisplay));
    if (DragRunner()) {
        DragRunner()(data);
        delete data;
    } else {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Whatever the target does, the image stays as it is.
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    }
    m_bLButtonDown = 0;
}

bool CPaintView::OnDrop(const QMimeData* data)
{
    CPaintImage* image = GetViewImage();
    if (!image || !image->m_bmpDisplay.IsAllocated() || !OffersPicture(data))
        return false;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            break;
        }
    const UndoStep* newestBefore = NewestUndoStep(*image);
    bool read = false;
    bool pasted = false;
    {
        WaitCursor wait(*this);
        try {
            const Bitmap picture = PictureFromMimeData(data);
            // Unreadable or empty data changes nothing and records nothing.
            read = picture.IsAllocated();
            pasted = read && PasteAsFloating(*image, picture, nullptr, TRUE);
        } catch (const std::bad_alloc&) {
            read = true;
        }
    }
    if (read && !pasted) {
        // No room for the picture. Said once the drop is over: its source
        // waits for the answer meanwhile.
        try {
            const bool unchanged = NewestUndoStep(*image) == newestBefore;
            QTimer::singleShot(0, this, [unchanged] { ReportOutOfMemory(unchanged); });
        } catch (const std::bad_alloc&) {
        }
    }
    if (!pasted)
        return false;
    Invalidate();
    return true;
}

void CPaintView::dragEnterEvent(QDragEnterEvent* e)
{
    if (GetViewImage() && OffersPicture(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CPaintView::dragMoveEvent(QDragMoveEvent* e)
{
    if (GetViewImage() && OffersPicture(e->mimeData())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void CPaintView::dropEvent(QDropEvent* e)
{
    bool done = false;
    try {
        done = OnDrop(e->mimeData());
    } catch (...) {
        done = false;
    }
    CheckImageAfterCommand();
    if (done) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}
