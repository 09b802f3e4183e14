#include "app/image_preview.h"

#include <QCoreApplication>
#include <QThread>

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

std::int64_t ImagePreviewCost(const QString& path, const QSize& box)
{
    ImageFileInfo info;
    return PreviewDecodeBytes(path.toStdString(), kPreviewMaxPixels, info, box.width(), box.height());
}

namespace {

// One lock for every kind of turn: a costly decode of any kind waits on the
// bytes they share.
struct SharedDecodeBudget {
    std::mutex lock;
    std::condition_variable wake;
    std::int64_t free = kCostlyDecodeBudget;
};

SharedDecodeBudget& DecodeBudget()
{
    static auto* budget = new SharedDecodeBudget;
    return *budget;
}

// The bytes a decode takes of the shared budget: none when cheap, never
// more than all of it (so that it can run alone).
std::int64_t BudgetShare(std::int64_t cost)
{
    return cost > kCheapDecodeBytes ? std::min(cost, kCostlyDecodeBudget) : 0;
}

} // namespace

DecodeTurns& DecodeTurns::Preview()
{
    static auto* turns = new DecodeTurns(1);
    return *turns;
}

DecodeTurns& DecodeTurns::Thumbnails()
{
    static auto* turns = new DecodeTurns(std::max(1, QThread::idealThreadCount()));
    return *turns;
}

bool DecodeTurns::Take(std::int64_t cost, const std::atomic<bool>& cancel)
{
    SharedDecodeBudget& budget = DecodeBudget();
    const std::int64_t share = BudgetShare(cost);
    std::unique_lock<std::mutex> hold(budget.lock);
    // A flag set by someone who does not know these turns (the program's
    // end) is seen at the next look.
    while ((m_free == 0 || budget.free < share) && !cancel.load())
        budget.wake.wait_for(hold, std::chrono::milliseconds(50));
    if (cancel.load())
        return false;
    --m_free;
    budget.free -= share;
    return true;
}

void DecodeTurns::Give(std::int64_t cost)
{
    SharedDecodeBudget& budget = DecodeBudget();
    {
        std::lock_guard<std::mutex> hold(budget.lock);
        ++m_free;
        budget.free += BudgetShare(cost);
    }
    budget.wake.notify_all();
}

void DecodeTurns::Cancel(std::atomic<bool>& cancel)
{
    SharedDecodeBudget& budget = DecodeBudget();
    {
        std::lock_guard<std::mutex> hold(budget.lock);
        cancel = true;
    }
    budget.wake.notify_all();
}

std::int64_t DecodeTurns::BudgetTaken()
{
    SharedDecodeBudget& budget = DecodeBudget();
    std::lock_guard<std::mutex> hold(budget.lock);
    return kCostlyDecodeBudget - budget.free;
}

bool DecodeOnTurn(DecodeTurns& turns, const std::shared_ptr<std::atomic<bool>>& cancel,
                  const std::function<std::int64_t()>& cost, const std::function<ImagePreviewResult()>& decode,
                  ImagePreviewResult& result)
{
    try {
        // The cost is told by the file's head, read before the turn.
        const DecodeTurns::Held turn(turns, cost ? cost() : 0, *cancel);
        if (!turn)
            return false;
        const CancelScope scope(cancel.get());
        result = decode();
    } catch (const std::exception&) {
        result = ImagePreviewResult(); // no memory on the way: no picture
    }
    return true;
}

void PostToUserInterface(std::function<void()> work)
{
    try {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    } catch (const std::exception&) {
        // Nothing left to tell it with.
    }
}

bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done)
{
    return DocStartDecodeThread(
        name,
        [&turns, cancel, cost = std::move(cost), decode = std::move(decode), done = std::move(done)] {
            ImagePreviewResult result;
            if (!DecodeOnTurn(turns, cancel, cost, decode, result) || cancel->load())
                return;
            PostToUserInterface([done, result = std::move(result)] { done(result); });
        },
        cancel);
}
