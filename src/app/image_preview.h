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

// Decodes path for a frame of box pixels, fitted and never enlarged (runs on
// a worker thread; stops early once the thread's CancelScope is cancelled).
ImagePreviewResult DecodeImagePreview(const QString& path, const QSize& box);

// So many decodes at a time: a newer one waits for a free turn, and one
// whose cancel flag is set while it waits never starts. Never destroyed:
// workers may outlive every window.
class DecodeTurns {
public:
    explicit DecodeTurns(int turns) : m_free(turns) {}
    // The Open dialog's preview: one at a time.
    static DecodeTurns& Preview();
    // The image browser's thumbnails: two at a time.
    static DecodeTurns& Thumbnails();
    // Waits for a turn; false when cancel was set before it came.
    bool Take(const std::atomic<bool>& cancel);
    void Give();
    // Sets a decode's cancel flag, waking it if it waits for its turn.
    void Cancel(std::atomic<bool>& cancel);

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_free;
};

// Runs decode on a thread of its own (named name in the system's thread
// list, counted among the program's decodes) once turns has one free, under
// cancel; a result not cancelled meanwhile goes to done on the user-interface
// thread. False when no thread could be started.
bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done);
