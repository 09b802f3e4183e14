#include "app/image_preview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <new>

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
    } catch (const std::bad_alloc&) {
        // Short of memory part way: the frame or cell stays empty.
        result = ImagePreviewResult();
        result.code = BITMAP_ERROR_NO_MEMORY;
    } catch (...) {
        result = ImagePreviewResult();
    }
    return true;
}

namespace {

// A finished preview on its way to the user-interface thread. It is made
// there before the decode starts, so that a worker short of memory can
// still report (an empty result) without asking for any.
class PreviewReport : public QEvent {
public:
    explicit PreviewReport(std::function<void(const ImagePreviewResult&)> done)
        : QEvent(Kind()), m_done(std::move(done))
    {
    }
    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    void Deliver() { m_done(result); }

    ImagePreviewResult result;

private:
    std::function<void(const ImagePreviewResult&)> m_done;
};

// Receives the reports on the user-interface thread. Workers post to it
// only while it lives (it goes with the application; a worker winding down
// after that reports to nobody).
class PreviewInbox : public QObject {
public:
    // Made on the user-interface thread, at the first decode.
    static bool Ensure()
    {
        PreviewReport::Kind();
        std::lock_guard<std::mutex> hold(Lock());
        if (!Current() && qApp)
            Current() = new PreviewInbox(qApp);
        return Current() != nullptr;
    }
    // Hands a report over (on the worker); dropped once the inbox is gone.
    static void Post(std::unique_ptr<PreviewReport> report)
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (Current())
            QCoreApplication::postEvent(Current(), report.release());
    }

    ~PreviewInbox() override
    {
        std::lock_guard<std::mutex> hold(Lock());
        Current() = nullptr;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != PreviewReport::Kind())
            return QObject::event(e);
        static_cast<PreviewReport*>(e)->Deliver();
        return true;
    }

private:
    explicit PreviewInbox(QObject* parent) : QObject(parent) {}
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static PreviewInbox*& Current()
    {
        static PreviewInbox* inbox = nullptr;
        return inbox;
    }
};


} // namespace

bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done)
{
    std::shared_ptr<std::unique_ptr<PreviewReport>> report;
    try {
        if (!PreviewInbox::Ensure())
            return false;
        report = std::make_shared<std::unique_ptr<PreviewReport>>(std::make_unique<PreviewReport>(std::move(done)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return DocStartDecodeThread(
        name,
        [&turns, cancel, cost = std::move(cost), decode = std::move(decode), report] {
            if (DecodeOnTurn(turns, cancel, cost, decode, (*report)->result) && !cancel->load())
                PreviewInbox::Post(std::move(*report));
        },
        cancel);
}
