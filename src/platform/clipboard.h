// The system clipboard as the image model sees it: one packed DIB in, one
// out. The program installs the desktop's clipboard (clipboard_qt.h);
// without it a clipboard local to the process stands in (headless tests).
#pragma once

#include <cstdint>
#include <vector>

class Bitmap;

class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // Whether the clipboard offers a picture.
    virtual bool HasDib() const = 0;
    // Whether the clipboard holds anything at all.
    virtual bool HasAnyFormat() const = 0;
    // The picture as a packed DIB; false when there is none, std::bad_alloc
    // when there is no room for it.
    virtual bool GetDib(std::vector<std::uint8_t>& dib) = 0;
    // Replaces the clipboard's content by the picture; false when refused
    // (a malformed DIB), std::bad_alloc when there is no room for it.
    virtual bool PutDib(const std::vector<std::uint8_t>& dib) = 0;
    // The same from a picture of 1, 4, 8 or 24 bits, made from its rows (no
    // DIB between them where the clipboard does not keep one).
    virtual bool PutPicture(const Bitmap& picture);
    // Empties the clipboard; false when that failed.
    virtual bool Empty() = 0;
};

// The installed clipboard, or the process-local one.
SystemClipboard& TheSystemClipboard();
// Installs clipboard (not owned); null goes back to the process-local one.
void SetSystemClipboard(SystemClipboard* clipboard);
