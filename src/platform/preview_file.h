// A file's head read once for a preview (the image browser's thumbnails).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecs.h"

// A file's head, read once for a preview: what its decode takes of memory,
// then the decode, from the same bytes (a small file is all in its head, so
// it is read once in all). As PreviewDecodeBytes and LoadBitmapPreview,
// which read the head each.
class PreviewFile {
public:
    explicit PreviewFile(std::string path);
    ~PreviewFile();
    PreviewFile(const PreviewFile&) = delete;
    PreviewFile& operator=(const PreviewFile&) = delete;
    std::int64_t DecodeBytes(std::int64_t maxPixels, ImageFileInfo& info, int boxWidth = 0, int boxHeight = 0);
    int Load(std::int64_t maxPixels, Bitmap& out, ImageFileInfo& info, int boxWidth = 0, int boxHeight = 0,
             std::int64_t maxBytes = kPreviewMaxBytes);

private:
    struct Head;
    // The head, read at the first call; what reading it gave.
    int ReadHead();
    std::string m_path;
    std::unique_ptr<Head> m_head;
    int m_nHeadResult = 0;
};
