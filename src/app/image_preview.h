// A small picture of an image file for a frame (the Open dialog's preview,
// the image browser's thumbnails): the header is read first, a picture over
// the budget is not decoded (a JPEG is decoded reduced instead), and the
// decodes run on threads of their own, a few at a time, each stopped once
// its cancel flag is set.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// What the preview decoded: the picture fitted to the frame and the values
// of the bitmap it was loaded into (24 bits per pixel; the whole picture's
// size where a large JPEG was decoded reduced). Without a picture, message
// is what the frame says when it says more than "미리보기 없음".
struct ImagePreviewResult {
    bool ok = false;
    QImage image;
    int bits = 0;
    int width = 0;
    int height = 0;
    int xResolution = 0;
    int yResolution = 0;
    QString message;
    int code = 0; // what the load gave (a BitmapResult)
};

// The most pixels a preview decodes: a picture whose header tells more shows
// its size and "미리보기 없음" (a JPEG is decoded reduced instead).
constexpr std::int64_t kPreviewMaxPixels = std::int64_t(16) << 20;

class PreviewFile;

// Decodes path for a frame of box pixels, fitted and never enlarged (runs on
// a worker thread; stops early once the thread's CancelScope is cancelled).
ImagePreviewResult DecodeImagePreview(const QString& path, const QSize& box);
// The same from a file whose head was read for its cost (read once in all).
ImagePreviewResult DecodePreviewFile(PreviewFile& file, const QSize& box);

// What the preview of path fitted into box takes of memory at its most (the
// budget's measure for a decode; see PreviewDecodeBytes).
std::int64_t ImagePreviewCost(const QString& path, const QSize& box);
std::int64_t PreviewFileCost(PreviewFile& file, const QSize& box);

// Decodes that cost no more than this run on a turn alone; a costlier one
// also takes its bytes from the budget every kind of decode shares.
constexpr std::int64_t kCheapDecodeBytes = std::int64_t(64) << 20;
// That shared budget: costly decodes together hold no more than this.
constexpr std::int64_t kCostlyDecodeBudget = std::int64_t(512) << 20;

// So many decodes at a time, and costly ones within the shared byte budget:
// a newer one waits for a free turn (and its bytes), and one whose cancel
// flag is set while it waits never starts. Never destroyed: workers may
// outlive every window.
class DecodeTurns {
public:
    explicit DecodeTurns(int turns) : m_turns(turns), m_free(turns) {}
    // The Open dialog's preview: one at a time.
    static DecodeTurns& Preview();
    // The image browser's thumbnails: one per core.
    static DecodeTurns& Thumbnails();
    int Turns() const { return m_turns; }
    // Waits for a turn and, for a decode costing more than kCheapDecodeBytes,
    // for those bytes of the shared budget (all of it at most); false when
    // cancel was set before they came.
    bool Take(std::int64_t cost, const std::atomic<bool>& cancel);
    void Give(std::int64_t cost);
    // Sets a decode's cancel flag, waking it if it waits for its turn.
    void Cancel(std::atomic<bool>& cancel);
    // What costly decodes hold of the shared budget now.
    static std::int64_t BudgetTaken();

    // A turn held for the life of a scope; given back however it ends.
    class Held {
    public:
        Held(DecodeTurns& turns, std::int64_t cost, const std::atomic<bool>& cancel)
            : m_turns(turns), m_cost(cost), m_taken(turns.Take(cost, cancel))
        {
        }
        ~Held()
        {
            if (m_taken)
                m_turns.Give(m_cost);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        explicit operator bool() const { return m_taken; }

    private:
        DecodeTurns& m_turns;
        std::int64_t m_cost;
        bool m_taken;
    };

private:
    const int m_turns;
    int m_free; // under the shared lock
};

// On a worker thread: decode under a turn of turns for what cost() tells,
// under cancel. False when cancel was set before the turn came; a decode
// that ran out of memory on the way gives an empty result.
bool DecodeOnTurn(DecodeTurns& turns, const std::shared_ptr<std::atomic<bool>>& cancel,
                  const std::function<std::int64_t()>& cost, const std::function<ImagePreviewResult()>& decode,
                  ImagePreviewResult& result);
// Decodes queued for a few workers of their own, never more than turns has
// turns: each is started as any decode is (named name in the system's thread
// list, counted among the program's decodes, cancel its flag) and leaves once
// the queue is empty, so that a folder of thousands starts a few threads, not
// one per file. A decode whose cancel flag is set before its turn never starts.
// The workers serve what is queued after the queue itself has gone: turns
// must outlive them (the program's are never freed).
class PreviewQueue {
public:
    PreviewQueue(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel);
    ~PreviewQueue();
    PreviewQueue(const PreviewQueue&) = delete;
    PreviewQueue& operator=(const PreviewQueue&) = delete;
    // Queues decode, run under a turn for what cost() tells; a result not
    // cancelled meanwhile goes to done on the user-interface thread (a decode
    // that failed for want of memory gives an empty result: its report is
    // made here, before the decode). False when it could not be queued or no
    // worker could be started for it.
    bool Push(std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
              std::function<void(const ImagePreviewResult&)> done);

private:
    struct State;
    class WorkerPlace;
    std::shared_ptr<State> m_state;
};

// One decode on a queue of its own (see PreviewQueue::Push).
bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done);
