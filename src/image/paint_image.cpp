/*
 * Holds one picture as a display bitmap and a base bitmap that start out equal, with a selection
 * mask, colour table, undo and redo lists and observers. Create and FinishLoad each build a 24-bit
 * bitmap and hand it to AdoptNewSource, which gathers the memory for base, mask and first history
 * step before it replaces the image's state, and then tells the observers. A load runs in three
 * stages: the file's head is checked, the pixels are decoded, the result is adopted. Edits report
 * their area through NotifyAreaChanged, whose record of where display and base may differ is what
 * CheckInvariants tests against. HoldChanges must be paired with TellHeldChanges or
 * DropHeldChanges, because holds are counted.
 */
#include "image/paint_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <new>

#include "image/history_code.h"
#include "image/image_decoder.h"
#include "image/undo_step.h"
#include "platform/message_sink.h"
#include "platform/regular_file.h"
#include "platform/user_path.h"
#include "platform/string_table.h"
#include "string_ids.h"

namespace {

std::vector<RGBQUAD> BlackWhiteTable()
{
    // Entry i is (i * 255) mod 256 in every channel: black, white.
    return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
}

std::vector<RGBQUAD> GreyRamp()
{
    std::vector<RGBQUAD> t(256);
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        t[i] = RGBQUAD{v, v, v, 0};
    }
    return t;
}

// The entry with the smallest squared RGB distance; the first one wins ties.
COLORREF NearestTableColor(const std::vector<RGBQUAD>& table, COLORREF color)
{
    // One more than the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // always accepted. The colour asked for comes back unchanged only when the table is empty.
    long best = 195076;
    COLORREF result = color;
    for (const RGBQUAD& e : table) {
        const long dr = long(e.rgbRed) - GetRValue(color);
        const long dg = long(e.rgbGreen) - GetGValue(color);
        const long db = long(e.rgbBlue) - GetBValue(color);
        const long d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            result = RGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
        }
    }
    return result;
}

} // namespace

CPaintImage::CPaintImage() = default;

// The lists are freed while the image they are passed is still whole. The palette pointer is
// withdrawn here because the table it points into is destroyed only after this body ends.
CPaintImage::~CPaintImage()
{
    FreeOutline();
    FreeUndoList(this, 0, m_undoList);
    FreeUndoList(this, 1, m_redoList);
    MoveImagePalette(m_pPalette, nullptr);
}

// The number of colours a depth can hold: 1 gives 2, 8 gives 256, 24 gives 16777216. From 32 bits
// on the count is capped, since shifting a 32-bit value by 32 is undefined; zero or negative
// depths count as one colour.
unsigned int CPaintImage::ColorCountForBits(int bits)
{
    if (bits <= 0)
        return 1;
    if (bits >= 32)
        return 0xFFFFFFFFu;
    return 1u << bits;
}

void CPaintImage::SetPaletteTable(const std::vector<RGBQUAD>& table)
{
    // Taken before the assignment, which may move the table's storage. Afterwards the old address
    // serves only to identify the former palette and must not be read through.
    const RGBQUAD* old = m_pPalette;
    m_paletteTable = table;
    m_pPalette = m_paletteTable.empty() ? nullptr : m_paletteTable.data();
    MoveImagePalette(old, m_pPalette);
}

void CPaintImage::ApplyColorModeRule(const ImageSourceInfo& info)
{
    m_nBitsPerPixel = info.nBitsPerPixel;
    const int bits = m_nBitsPerPixel;
    const unsigned int colors = ColorCountForBits(bits);
    // The table of the previous active image is not this image's.
    RGBQUAD* shown = nullptr;
    // Modes set here: 0 for 1-bit grey, 3 for 8-bit grey, 1 for palettes of up to 4 bits, 2 for
    // those of 5 to 8 bits, 4 for deeper pictures. Grey of another depth is not special: 4-bit
    // grey lands in the palette branch as mode 1 and keeps the file's own table.
    if (info.bGrayScale && (bits == 1 || bits == 8)) {
        SetPaletteTable(bits == 1 ? BlackWhiteTable() : GreyRamp());
        m_nColorMode = bits == 1 ? 0 : 3;
        m_bIndexed = FALSE;
        shown = m_pPalette;
    } else if (bits <= 8) {
        m_nColorMode = bits <= 4 ? 1 : 2;
        // Always as long as the depth allows, whatever the file supplied: a 4-bit picture with 10
        // palette entries gets 16, the last 6 black, and surplus entries are cut off. Every pixel
        // index of that depth therefore has an entry.
        std::vector<RGBQUAD> table(colors);
        std::copy_n(info.palette.begin(), std::min(info.palette.size(), table.size()), table.begin());
        for (RGBQUAD& e : table)
            e.rgbReserved = 0;
        SetPaletteTable(table);
        m_bIndexed = TRUE;
        m_dwColorResFlags = 0x10002;
        shown = m_pPalette;
    } else {
        m_nColorMode = 4;
        m_bIndexed = FALSE;
        SetPaletteTable({});
    }
    SetImageColors(colors, shown);
}

void CPaintImage::ResetMask()
{
    if (m_pMask.Fits(m_nWidth, m_nHeight))
        m_pMask.Clear(); // in place: asks for no memory
    else
        m_pMask.Allocate(m_nWidth, m_nHeight);
    NoteMaskEmpty();
}

void CPaintImage::AdoptDisplayBitmap()
{
    const int w = m_bmpDisplay.GetWidth(), h = m_bmpDisplay.GetHeight();
    // All the memory first: refused, base, mask and size are as they were,
    // so a recorded step's take-back needs none. The base is the picture
    // until either changes.
    Bitmap base;
    Mask cleared;
    base.Share(m_bmpDisplay);
    // A new mask is needed only when the shape changes. Otherwise cleared stays null, the old mask
    // is kept, and ResetMask below empties it.
    if (!m_pMask.Fits(w, h))
        cleared.Allocate(w, h);
    m_bmpBase = std::move(base);
    if (cleared)
        m_pMask = std::move(cleared);
    // The size has to be set before ResetMask, which compares the mask with it. By then the mask
    // fits, so ResetMask clears in place and cannot run out of memory.
    m_nWidth = w;
    m_nHeight = h;
    m_rcDisplayDiffers = CRect();
    m_bDiffersKnown = TRUE;
    ResetMask();
    EndSelection();
}

void CPaintImage::SetDisplayBitmap(Bitmap&& bmp)
{
    m_bmpDisplay = std::move(bmp);
    AdoptDisplayBitmap();
}

// Gives the text of the first rule found broken, or an empty string when all hold. The cheap size
// and pointer tests come before the row-by-row comparison of pixels. A base or mask that is not
// allocated passes its size test.
std::string CPaintImage::CheckInvariants() const
{
    auto size = [](const Bitmap& b) { return std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight()); };
    const std::string own = std::to_string(m_nWidth) + "x" + std::to_string(m_nHeight);
    if (m_nWidth != m_bmpDisplay.GetWidth() || m_nHeight != m_bmpDisplay.GetHeight())
        return "image size " + own + " is not the display's " + size(m_bmpDisplay);
    if (m_bmpBase.IsAllocated() && size(m_bmpBase) != own)
        return "base " + size(m_bmpBase) + " is not the display's " + own;
    if (m_pMask && !m_pMask.Fits(m_nWidth, m_nHeight))
        return "mask " + std::to_string(m_pMask.Width()) + "x" + std::to_string(m_pMask.Height()) + " is not " + own;
    if (m_bSelectionActive && (!m_pFloatMask || !m_bmpFloat.IsAllocated()))
        return "selection active without a floating bitmap and mask";
    if (m_bFloatDetached && !m_pFloatMask)
        return "detached without a floating selection";
    // Bitmap and mask of a floating selection must both match the floating size, which is separate
    // from the image's own. This holds whenever a floating mask exists, even if the selection is
    // not marked active.
    if (m_pFloatMask) {
        if (!m_pFloatMask.Fits(m_nFloatWidth, m_nFloatHeight))
            return "floating mask is not " + std::to_string(m_nFloatWidth) + "x" + std::to_string(m_nFloatHeight);
        if (m_bmpFloat.GetWidth() != m_nFloatWidth || m_bmpFloat.GetHeight() != m_nFloatHeight)
            return "floating bitmap " + size(m_bmpFloat) + " is not the floating size";
    }
    if (m_pPalette && (m_paletteTable.empty() || m_pPalette != m_paletteTable.data()))
        return "palette pointer is not the image's own table";
    if (const std::string row = DisplayApartFromBase(); !row.empty())
        return row;
    // The index counts rows over both lists, so with 3 undo and 2 redo steps the valid values are
    // 0 to 4. With no undo step it is not checked.
    const int rows = int(m_undoList.size() + m_redoList.size());
    if (!m_undoList.empty() && (m_nHistoryIndex < 0 || m_nHistoryIndex >= rows))
        return "history index " + std::to_string(m_nHistoryIndex) + " outside " + std::to_string(rows) + " rows";
    return {};
}

std::string CPaintImage::DisplayApartFromBase() const
{
    // Only where they may differ may display and base differ: the composite
    // rewrites that part alone, so a pixel apart outside it would stay.
    if (!m_bDiffersKnown || !BaseMatchesDisplayShape() || m_bmpDisplay.GetBitsPerPixel() != 24)
        return {};
    const CRect rc = DisplayDiffers();
    // Offsets in bytes, 3 per pixel. In a picture 10 wide with a changed part from column 2 to 5,
    // rows inside it compare bytes 0 to 5 and 15 to 29 and skip the rest; rows above or below
    // compare all 30. Only pixel bytes are compared, so whatever follows them in a row has no
    // effect.
    const std::size_t row = std::size_t(m_nWidth) * 3;
    const std::size_t left = std::size_t(std::max(0, rc.left)) * 3;
    const std::size_t right = std::size_t(std::max(rc.left, rc.right)) * 3;
    for (int y = 0; y < m_nHeight; ++y) {
        const BYTE* shown = m_bmpDisplay.RowPtr(y);
        const BYTE* base = m_bmpBase.RowPtr(y);
        const bool inside = y >= rc.top && y < rc.bottom && right > left;
        const bool same = inside ? std::memcmp(shown, base, left) == 0
                                       && std::memcmp(shown + right, base + right, row - right) == 0
                                 : std::memcmp(shown, base, row) == 0;
        if (!same)
            return "display is apart from the base outside the changed part, row " + std::to_string(y);
    }
    return {};
}

namespace {
ImageRuleHandler s_ruleHandler;
} // namespace

void SetImageRuleHandler(ImageRuleHandler handler) { s_ruleHandler = std::move(handler); }

void CheckImageRules(const CPaintImage* image)
{
    if (!image)
        return;
    const std::string broken = image->CheckInvariants();
    if (broken.empty())
        return;
    // An installed handler replaces both the message and the abort, so execution goes on after it
    // returns. Without one, builds that do not define NDEBUG stop here.
    if (s_ruleHandler) {
        s_ruleHandler(broken);
        return;
    }
    std::fprintf(stderr, "the image broke a rule: %s\n", broken.c_str());
#ifndef NDEBUG
    std::abort();
#endif
}

// Begins the history anew from the picture as it stands. The step is made first and covers the
// whole picture, so a failure for lack of memory returns before either old list is touched.
BOOL CPaintImage::StartHistory(int code)
{
    UndoList first;
    try {
        first.push_front(MakeRectUndoStep(m_bmpDisplay, 0, 0, std::max(0, m_nWidth), std::max(0, m_nHeight)));
    } catch (const std::bad_alloc&) {
        return FALSE; // the old history stays
    }
    first.front()->nCode = code;
    StandPushedStep(*this);
    FreeUndoList(this, 1, m_redoList);
    FreeUndoList(this, 0, m_undoList);
    ForEachObserver([](ImageObserver& o) { o.OnHistoryRowsTruncated(0); });
    // Splicing relinks the node already made and allocates nothing, so it cannot fail now that the
    // old steps have been given up.
    m_undoList.splice(m_undoList.begin(), first);
    UpdateHistoryList(this);
    return TRUE;
}

// Replaces the picture and its history with pixels, which is moved from on success. setMode sets
// the colour fields and runs only once the bitmap, mask and first step exist; on FALSE it has not
// been called and the image is unchanged.
template <class SetMode>
BOOL CPaintImage::AdoptNewSource(Bitmap& pixels, int historyCode, SetMode&& setMode)
{
    // Everything that needs memory is made first; only then does the image change.
    Bitmap base;
    Mask mask;
    UndoList first;
    try {
        base.Share(pixels); // the base is the picture until either changes
        mask.Allocate(pixels.GetWidth(), pixels.GetHeight());
        // The first step is never undone: it marks the history's first row
        // and keeps no pixels, so a new picture costs its display, base and
        // mask, not a fourth copy as well.
        first.push_front(MakeRectUndoStep(pixels, 0, 0, 0, 0));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    first.front()->nCode = historyCode;

    setMode();
    m_bmpDisplay = std::move(pixels);
    m_bmpBase = std::move(base);
    m_rcDisplayDiffers = CRect();
    m_bDiffersKnown = TRUE;
    // Read from the display, because pixels has been moved from by now.
    m_nWidth = m_bmpDisplay.GetWidth();
    m_nHeight = m_bmpDisplay.GetHeight();
    m_pMask = std::move(mask);
    EndSelection();

    StandPushedStep(*this);
    FreeUndoList(this, 1, m_redoList);
    FreeUndoList(this, 0, m_undoList);
    ForEachObserver([](ImageObserver& o) { o.OnHistoryRowsTruncated(0); });
    m_undoList.splice(m_undoList.begin(), first);
    UpdateHistoryList(this);
    // Comes last, so that observers asking the image for its size, mask or history already find
    // the new ones.
    NotifyImageResized();
    return TRUE;
}

// Kind 0 is black and white, 1 is grey, 2 is full colour; background 1 fills with black, 2 with
// crBackground, other values with white. The bitmap has 24 bits per pixel for every kind: the
// depth of 1, 8 or 24 is only recorded, and the table limits which fill colour is used.
BOOL CPaintImage::Create(int width, int height, int background, int kind, COLORREF crBackground)
{
    if (width <= 0 || height <= 0 || kind < 0 || kind > 2)
        return FALSE;
    Bitmap bmp;
    std::vector<RGBQUAD> table;
    try {
        if (bmp.Create(width, height, 24) != BITMAP_SUCCESS)
            return FALSE;
        if (kind == 0)
            table = BlackWhiteTable();
        else if (kind == 1)
            table = GreyRamp();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }

    static const int kBits[3] = {1, 8, 24};
    COLORREF fill = RGB(255, 255, 255);
    if (background == 1)
        fill = 0;
    else if (background == 2)
        fill = table.empty() ? crBackground : NearestTableColor(table, crBackground);
    // With a table the fill is its nearest entry. For kind 0, RGB(200, 0, 0) is 40000 from black
    // and 133075 from white, so the picture becomes black.
    if (bmp.Fill(fill) != BITMAP_SUCCESS)
        return FALSE;

    const int bits = kBits[kind];
    const int mode = kind == 0 ? 0 : kind == 1 ? 3 : 4;
    return AdoptNewSource(bmp, UNDO_NEW_IMAGE, [&] {
        m_nBitsPerPixel = bits;
        m_nColorMode = mode;
        m_paletteTable.swap(table);
        m_pPalette = m_paletteTable.empty() || ColorCountForBits(bits) > 256 ? nullptr : m_paletteTable.data();
        SetImageColors(ColorCountForBits(bits), m_pPalette);
        m_bIndexed = FALSE;
    });
}

namespace {

// Puts the code in place of the first %d; a text without one is shown as it is.
std::string LoadErrorText(int code)
{
    std::string text = LoadStringRes(IDS_LOAD_ERROR);
    const std::size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(code));
    return text;
}

// Short of memory is said as such: the file itself may open in a moment.
void ReportLoadFailure(int code)
{
    if (code == BITMAP_ERROR_NO_MEMORY)
        ReportOutOfMemory(false); // a failed open has no image to leave unchanged
    else
        AfxMessageBox(LoadErrorText(code), MB_OK);
}

// Metafiles larger than this many pixels are taken as damaged headers.
constexpr std::int64_t kMaxMetafilePixels = Bitmap::kMaxPixels;

} // namespace

// The stages report their own failures, PrepareLoad for the head and FinishLoad for decoding and
// memory, so the caller needs no message of its own. The image changes only in FinishLoad.
BOOL CPaintImage::LoadFromFile(const std::string& path, int screenDpiX, int screenDpiY)
{
    CSize target(0, 0);
    if (!PrepareLoad(path, screenDpiX, screenDpiY, target))
        return FALSE;
    Bitmap pixels;
    ImageSourceInfo info;
    const int rc = DecodeForLoad(path, target, pixels, info);
    return FinishLoad(path, rc, pixels, info);
}

BOOL CPaintImage::PrepareLoad(const std::string& path, int screenDpiX, int screenDpiY, CSize& target)
{
    return ReportLoadHead(ReadLoadHead(path, screenDpiX, screenDpiY, target), path) ? TRUE : FALSE;
}

// Checks the file without showing messages; ReportLoadHead turns the result into one. A target of
// 0 x 0 means the decoded size is kept, and only a wmf file gets another.
CPaintImage::LoadHead CPaintImage::ReadLoadHead(const std::string& path, int screenDpiX, int screenDpiY,
                                                CSize& target)
{
    target = CSize(0, 0);
    // A FIFO or a device named like a picture would block the open for good.
    const int probe = OpenRegularFile(path);
    // errno must be read before another call can overwrite it. EINVAL is taken to mean a path that
    // is not a regular file.
    if (probe < 0)
        return errno == EINVAL ? LoadHead::NotRegular : LoadHead::Unreadable;
    ::close(probe);
    if (LowerFileExtension(path) != "wmf")
        return LoadHead::Ready;
    // The placeable header gives the picture's size in inches; at the
    // screen's resolution that is its size in pixels.
    CEnhMetaFileDC header;
    const BOOL read = header.ReadHeader(path);
    if (!read && header.m_bFileError)
        return LoadHead::Unreadable; // missing or unreadable: not a wrong format
    const int boxW = header.m_nBoxWidth, boxH = header.m_nBoxHeight, upi = header.m_nUnitsPerInch;
    // A file without the placeable magic number reads successfully but leaves three zeros, so it
    // is refused here, as are boxes with negative width or height.
    if (!read || boxW <= 0 || boxH <= 0 || upi <= 0)
        return LoadHead::BadFormat;
    // The division is done in double to keep fractions of an inch: 2540 units at 1000 per inch and
    // 96 dpi give 243 pixels, where whole inches would give 192. The result is cut, not rounded,
    // so a tiny box can come out as 0 and is refused below.
    const int targetWidth = static_cast<int>(double(boxW) / upi * screenDpiX);
    const int targetHeight = static_cast<int>(double(boxH) / upi * screenDpiY);
    // Multiplied in 64 bits, as the product of two valid int sizes can exceed an int.
    if (targetWidth <= 0 || targetHeight <= 0 || std::int64_t(targetWidth) * targetHeight > kMaxMetafilePixels)
        return LoadHead::BadFormat;
    target = CSize(targetWidth, targetHeight);
    return LoadHead::Ready;
}

bool CPaintImage::ReportLoadHead(LoadHead head, const std::string& path)
{
    switch (head) {
    case LoadHead::Ready: return true;
    case LoadHead::NotRegular:
    case LoadHead::Unreadable: {
        std::string text = LoadStringRes(head == LoadHead::NotRegular ? IDS_FILE_NOT_REGULAR : IDS_FILE_OPEN_FAILED);
        if (const std::size_t at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, UserPathShown(path));
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return false;
    }
    case LoadHead::BadFormat: break;
    }
    AfxMessageBox(LoadStringRes(IDS_BAD_FILE_FORMAT), MB_OK);
    return false;
}

int CPaintImage::DecodeForLoad(const std::string& path, CSize target, Bitmap& pixels, ImageSourceInfo& info)
{
    int rc = DecodeImageFile(path, pixels, info);
    if (rc == BITMAP_SUCCESS && target.cx > 0 && target.cy > 0)
        rc = ScaleBitmap(pixels, target.cx, target.cy);
    // Checked after scaling, so whatever the decoder produced, only an allocated 24-bit bitmap
    // counts as success.
    if (rc == BITMAP_SUCCESS && (!pixels.IsAllocated() || pixels.GetBitsPerPixel() != 24))
        rc = BITMAP_ERROR_BAD_DATA;
    return rc;
}

BOOL CPaintImage::FinishLoad(const std::string& path, int rc, Bitmap& pixels, const ImageSourceInfo& info)
{
    if (rc != BITMAP_SUCCESS) {
        ReportLoadFailure(rc);
        return FALSE;
    }

    // The path and colour mode are set inside the callback, so a load that runs out of memory
    // leaves the image with its old ones. AdoptNewSource returns FALSE only for lack of memory,
    // hence the fixed code below.
    if (!AdoptNewSource(pixels, UNDO_ORIGINAL_IMAGE, [&] {
            m_strPath = path;
            ApplyColorModeRule(info);
        })) {
        ReportLoadFailure(BITMAP_ERROR_NO_MEMORY);
        return FALSE;
    }
    return TRUE;
}

namespace {
constexpr int kDefaultHistoryDepth = 20;
// One source shared by all images. Being local to the function, it is constructed on first use and
// does not depend on the order in which globals are initialised.
CPaintImage::HistoryDepthSource& DepthSource()
{
    static CPaintImage::HistoryDepthSource source;
    return source;
}
} // namespace

void CPaintImage::SetHistoryDepth(int depth)
{
    // A negative depth stores the default of 20 rather than a negative value, so after this call
    // the image has its own depth and the shared source is no longer asked. Zero is kept as a real
    // depth.
    m_nHistoryDepth = depth < 0 ? kDefaultHistoryDepth : depth;
}

int CPaintImage::GetHistoryDepth() const
{
    if (m_nHistoryDepth >= 0)
        return m_nHistoryDepth;
    const int depth = DepthSource() ? DepthSource()() : kDefaultHistoryDepth;
    return depth < 0 ? kDefaultHistoryDepth : depth;
}

void CPaintImage::SetHistoryDepthSource(HistoryDepthSource source) { DepthSource() = std::move(source); }

// Codes from oldest to newest. New steps go to the front of the undo list, so it is read
// backwards, while the redo list is read forwards: undo C, B, A and redo D, E give A, B, C, D, E.
std::vector<int> CPaintImage::GetHistoryCodes() const
{
    std::vector<int> codes;
    codes.reserve(m_undoList.size() + m_redoList.size());
    for (auto it = m_undoList.rbegin(); it != m_undoList.rend(); ++it)
        codes.push_back((*it)->nCode);
    for (const auto& step : m_redoList)
        codes.push_back(step->nCode);
    return codes;
}

void CPaintImage::AddObserver(ImageObserver* observer)
{
    if (observer && !HasObserver(observer))
        m_observers.push_back(observer);
}

void CPaintImage::RemoveObserver(ImageObserver* observer)
{
    // The slot is emptied rather than erased, because an observer may remove itself or another
    // while the list is being walked. Erasing waits until no notification is running.
    for (auto& o : m_observers)
        if (o == observer)
            o = nullptr;
    if (m_nNotifyDepth == 0)
        PruneObservers();
}

bool CPaintImage::HasObserver(const ImageObserver* observer) const
{
    // The null test matters: slots emptied by RemoveObserver would otherwise match a search for
    // null.
    return observer && std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void CPaintImage::PruneObservers()
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), nullptr), m_observers.end());
}

void CPaintImage::NotifyAreaChanged(const CRect& rcImage)
{
    // A reported change may have left the display apart from the base.
    NoteDisplayDiffers(rcImage);
    // Only the telling is held back; the difference from the base was noted above regardless. Held
    // areas merge into one bounding box, so (0,0,10,10) and (20,20,30,30) are later told as
    // (0,0,30,30).
    if (m_nHeld > 0) {
        m_rcHeldArea.UnionRect(m_rcHeldArea, rcImage);
        return;
    }
    ForEachObserver([&](ImageObserver& o) { o.OnAreaChanged(rcImage); });
}

void CPaintImage::NotifyImageResized()
{
    if (m_nHeld > 0) {
        // A flag is enough, because the size is read when the observers are told: several held
        // resizes become one call with the final size.
        m_bHeldResize = true;
        return;
    }
    ForEachObserver([&](ImageObserver& o) { o.OnImageResized(m_nWidth, m_nHeight); });
}

void CPaintImage::HoldChanges() noexcept { ++m_nHeld; }

void CPaintImage::DropHeldChanges() noexcept
{
    // Inside an outer hold this only lowers the count, and what was collected stays for the outer
    // one to tell or drop. A call without a hold does nothing.
    if (m_nHeld > 0 && --m_nHeld == 0) {
        m_rcHeldArea = CRect();
        m_bHeldResize = false;
    }
}

void CPaintImage::TellHeldChanges() noexcept
{
    if (m_nHeld == 0 || --m_nHeld > 0)
        return;
    // Copied and cleared before the calls, so an observer that starts a new hold or reports a
    // change begins with empty records. The count is already 0, so such a change is passed on at
    // once.
    const CRect area = m_rcHeldArea;
    const bool resized = m_bHeldResize;
    m_rcHeldArea = CRect();
    m_bHeldResize = false;
    // The resize is told first, so that observers know the new size before they receive an area in
    // its coordinates.
    if (resized)
        TellObservers([&](ImageObserver& o) { o.OnImageResized(m_nWidth, m_nHeight); });
    if (!area.IsRectEmpty())
        TellObservers([&](ImageObserver& o) { o.OnAreaChanged(area); });
}
