/*
 * Keeps the process-wide choice of clipboard and the in-memory one that stands in until
 * SetSystemClipboard installs another. TheSystemClipboard looks at the installed pointer on each
 * call, so a replacement takes effect at once. The base PutPicture packs the picture into a DIB
 * and hands it to whichever PutDib the object in use provides.
 */
#include "platform/clipboard.h"

#include <new>

#include "platform/bitmap.h"

namespace {

class LocalClipboard : public SystemClipboard {
public:
    bool HasDib() const override { return m_full; }
    bool HasAnyFormat() const override { return m_full; }
    bool GetDib(std::vector<std::uint8_t>& dib) override
    {
        if (!m_full)
            return false;
        dib = m_dib;
        return true;
    }
    bool PutDib(const std::vector<std::uint8_t>& dib) override
    {
        m_dib = dib;
        m_full = true;
        return true;
    }
    bool Empty() override
    {
        m_dib.clear();
        m_full = false;
        return true;
    }

private:
    std::vector<std::uint8_t> m_dib;
    bool m_full = false;
};

SystemClipboard*& InstalledClipboard()
{
    static SystemClipboard* installed = nullptr;
    return installed;
}

} // namespace

bool SystemClipboard::PutPicture(const Bitmap& picture)
{
    std::vector<std::uint8_t> dib;
    const int rc = picture.ConvertToDIB(dib);
    // Lack of memory is thrown, so that false keeps meaning the picture was refused.
    if (rc == BITMAP_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    return rc == BITMAP_SUCCESS && PutDib(dib);
}

SystemClipboard& TheSystemClipboard()
{
    static LocalClipboard local;
    return InstalledClipboard() ? *InstalledClipboard() : local;
}

void SetSystemClipboard(SystemClipboard* clipboard) { InstalledClipboard() = clipboard; }
