#include "app/image_preview.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/doc_image_io.h"
#include "platform/bitmap.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/parallel_rows.h"

ImagePreviewResult DecodeImagePreview(const QString& path, const QSize& box)
{
    ImagePreviewResult r;
    Bitmap bmp;
    ImageFileInfo info;
    const int rc = LoadBitmapPreview(path.toStdString(), kPreviewMaxPixels, bmp, info, box.width(), box.height());
    r.code = rc;
    if (rc == BITMAP_ERROR_TOO_LARGE && info.width > 0 && info.height > 0) {
        r.message = QStringLiteral("%1 x %2\n").arg(info.width).arg(info.height) + QString::fromUtf8("미리보기 없음");
        return r;
    }
    if (rc != BITMAP_SUCCESS || !bmp.IsAllocated())
        return r;
    r.bits = bmp.GetBitsPerPixel();
    r.width = info.width > 0 ? info.width : bmp.GetWidth();
    r.height = info.height > 0 ? info.height : bmp.GetHeight();
    r.xResolution = bmp.GetXResolution();
    r.yResolution = bmp.GetYResolution();
    // Fitted into the frame, never enlarged: the bitmap itself is shrunk, so
    // that nothing of the picture's size is copied into Qt's form.
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    if (box.width() > 0 && box.height() > 0 && (w > box.width() || h > box.height())) {
        const double scale = std::min(double(box.width()) / w, double(box.height()) / h);
        const int fitW = std::clamp(int(std::lround(w * scale)), 1, box.width());
        const int fitH = std::clamp(int(std::lround(h * scale)), 1, box.height());
        if (bmp.Size(fitW, fitH, SIZE_RESAMPLE) != BITMAP_SUCCESS)
            return ImagePreviewResult();
    }
    const QImage img = BitmapToImage(bmp);
    if (img.isNull())
        return ImagePreviewResult();
    r.image = img.convertToFormat(QImage::Format_RGB32);
    r.ok = true;
    return r;
}

DecodeTurns& DecodeTurns::Preview()
{
    static auto* turns = new DecodeTurns(1);
    return *turns;
}

DecodeTurns& DecodeTurns::Thumbnails()
{
    static auto* turns = new DecodeTurns(2);
    return *turns;
}

bool DecodeTurns::Take(const std::atomic<bool>& cancel)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // A flag set by someone who does not know these turns (the program's
    // end) is seen at the next look.
    while (m_free == 0 && !cancel.load())
        m_wake.wait_for(hold, std::chrono::milliseconds(50));
    if (cancel.load())
        return false;
    --m_free;
    return true;
}

void DecodeTurns::Give()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_free;
    }
    m_wake.notify_all();
}

void DecodeTurns::Cancel(std::atomic<bool>& cancel)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        cancel = true;
    }
    m_wake.notify_all();
}

bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done)
{
    return DocStartDecodeThread(
        name,
        [&turns, cancel, decode = std::move(decode), done = std::move(done)] {
            if (!turns.Take(*cancel))
                return;
            ImagePreviewResult result;
            {
                const CancelScope scope(cancel.get());
                result = decode();
            }
            turns.Give();
            if (cancel->load())
                return;
            QMetaObject::invokeMethod(
                qApp, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
        },
        cancel);
}
