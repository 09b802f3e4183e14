// The image of one document: pixels in the 24-bit blue-green-red working
// form, the colour mode the image came with, the selection masks, the
// floating selection and the undo history. Filters are methods of this class
// too (src/filters/).
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/app_state.h"
#include "image/image_observer.h"
#include "image/mask.h"
#include "image/metafile_dc.h"
#include "image/undo.h"
#include "platform/bitmap.h"
#include "platform/wintypes.h"

struct UndoStep;
struct CaptureOptions;
struct BoundSeg;
enum class OutlineFailure : int;
class RandomGenerator;

// What a decoded source stores, as far as the colour-mode rule needs it.
struct ImageSourceInfo {
    int nBitsPerPixel = 24;          // as stored: 1, 4, 8, 16, 24 or 32
    bool bGrayScale = false;         // the source's colours are all greys
    std::vector<RGBQUAD> palette;    // the source's own colour table (indexed depths)
};

class CPaintImage {
public:
    CPaintImage();
    virtual ~CPaintImage();
    CPaintImage(const CPaintImage&) = delete;
    CPaintImage& operator=(const CPaintImage&) = delete;

    // ------------------------------------------------------------ image object
    // Loads a file into the working form and starts the history with code 1.
    // Metafiles are sized with the screen resolution given. Failures show a
    // message and return FALSE; the image is then not usable.
    [[nodiscard]] BOOL LoadFromFile(const std::string& path, int screenDpiX = 96, int screenDpiY = 96);
    // The same in steps, so that the reads can run off the window's thread.
    // What the file's head tells of its load (any thread, no message): the
    // size a placeable metafile is drawn at in target (0 x 0 for other files).
    enum class LoadHead { Ready, NotRegular, Unreadable, BadFormat };
    static LoadHead ReadLoadHead(const std::string& path, int screenDpiX, int screenDpiY, CSize& target);
    // The message for a head that is not Ready; true when it was Ready.
    static bool ReportLoadHead(LoadHead head, const std::string& path);
    // Both on this thread: FALSE, after the message, when the head is unusable.
    [[nodiscard]] BOOL PrepareLoad(const std::string& path, int screenDpiX, int screenDpiY, CSize& target);
    // Decodes the file (scaled to target when that is set). Touches no image.
    static int DecodeForLoad(const std::string& path, CSize target, Bitmap& pixels, ImageSourceInfo& info);
    // Takes the decoded pixels, or shows the message for a failure code.
    [[nodiscard]] BOOL FinishLoad(const std::string& path, int rc, Bitmap& pixels, const ImageSourceInfo& info);
    // kind 0 black-and-white, 1 greyscale, 2 true colour; background 0 white,
    // 1 black, 2 crBackground (the nearest table entry for kinds 0 and 1).
    // Starts the history with code 2. FALSE for a bad size or kind, or when
    // the pixels cannot be allocated.
    [[nodiscard]] BOOL Create(int width, int height, int background, int kind, COLORREF crBackground = RGB(255, 255, 255));

    // Derives the colour mode from a source that was just decoded and sets
    // g_nImageColors(), g_pImagePalette(), m_pPalette and the mode fields.
    void ApplyColorModeRule(const ImageSourceInfo& info);
    // Finishes a new source whose pixels are in m_bmpDisplay (24-bit): size,
    // base copy, zero mask, selection flags cleared, floating selection dropped.
    void AdoptDisplayBitmap();
    // The same for pixels handed over: the one way to give the image a new
    // picture so that size, base and mask agree with it.
    void SetDisplayBitmap(Bitmap&& bmp);
    // The rules every operation keeps (sizes of display, base and masks
    // agree, an active selection has a floating bitmap and mask of the stated
    // size, the palette pointer is the image's own, display and base differ
    // nowhere outside DisplayDiffers(), the history position is a row); the
    // first one broken, or an empty string. Tests call it after each
    // operation, and the view after every command, History jump and drop.
    std::string CheckInvariants() const;
    // Records the first history step over the whole image (code 1 loaded,
    // 2 new, 6 pasted) and puts the history position on row 0.
    // FALSE, the old history kept, when memory runs out.
    [[nodiscard]] BOOL StartHistory(int code);

    // 2^bits, saturated so that 32 bits counts as more than 256 colours.
    static unsigned int ColorCountForBits(int bits);
    // Replaces the image's own colour table; m_pPalette points into it.
    void SetPaletteTable(const std::vector<RGBQUAD>& table);

    // The history depth ("General"/"History"): 0 keeps every step; a
    // negative value is taken as the default 20. An image without a depth of
    // its own asks the depth source at every new step, so a changed setting
    // reaches every open image.
    void SetHistoryDepth(int depth);
    int GetHistoryDepth() const;
    using HistoryDepthSource = std::function<int()>;
    static void SetHistoryDepthSource(HistoryDepthSource source);
    // The History panel's rows: the undo list oldest first, then the redo
    // list; m_nHistoryIndex is the row of the newest undo step.
    std::vector<int> GetHistoryCodes() const;

    // Observers are not owned and are told in the order they were added. Adding
    // one twice keeps one entry; an observer may add or remove observers
    // (itself included) from inside a notification.
    void AddObserver(ImageObserver* observer);
    void RemoveObserver(ImageObserver* observer);
    bool HasObserver(const ImageObserver* observer) const;
    // Calls f(ImageObserver&) for each observer attached. An exception from
    // an observer ends the round and goes on to the caller.
    template <class F>
    void ForEachObserver(F&& f)
    {
        struct Round {
            CPaintImage& image;
            explicit Round(CPaintImage& i) : image(i) { ++image.m_nNotifyDepth; }
            ~Round()
            {
                if (--image.m_nNotifyDepth == 0)
                    image.PruneObservers();
            }
        } round(*this);
        for (std::size_t i = 0; i < m_observers.size(); ++i)
            if (ImageObserver* o = m_observers[i])
                f(*o);
    }
    // The same for news of a change already made, which cannot be taken
    // back: an observer that runs out of memory misses it and the others are
    // still told.
    template <class F>
    void TellObservers(F&& f) noexcept
    {
        ForEachObserver([&](ImageObserver& o) {
            try {
                f(o);
            } catch (const std::bad_alloc&) {
            }
        });
    }
    void NotifyAreaChanged(const CRect& rcImage);
    void NotifyImageResized();
    // While held, reported changes are gathered rather than told (the
    // rectangle where display and base may differ follows at once), so a
    // step that may yet be refused tells nobody; TellHeldChanges tells them
    // (through TellObservers) once the step stands, DropHeldChanges forgets
    // them after a refusal that changed nothing.
    void HoldChanges() noexcept;
    void TellHeldChanges() noexcept;
    void DropHeldChanges() noexcept;

    // A zero-filled whole-image mask of m_nWidth x m_nHeight.
    void ResetMask();

    // ------------------------------------------------------------ undo engine
    // Free functions in image/undo.h: SaveUndoRect, SaveUndoImage,
    // SaveUndoMask, SaveUndoBitmap, UndoLastStep, RedoLastStep ...

    // ------------------------------------------------------------ floating selection and mask
    BOOL HasFloatingSelection() const { return m_pFloatMask.get() != nullptr; }
    // The selection flags, written only by the verbs below: the selection
    // commands apply (a transformed piece turns them off), a floating
    // selection is active, and it is detached (not part of the base).
    BOOL SelectionOn() const { return m_bSelection; }
    BOOL SelectionActive() const { return m_bSelectionActive; }
    BOOL FloatDetached() const { return m_bFloatDetached; }
    // Weights become 0 or 255 for indexed and non-8-bit images of <= 256 colours.
    BOOL UsesHardMask() const;
    // Lifts a rectangle of the displayed image and of the mask into the
    // floating selection's bitmap and mask (position and flags untouched);
    // parts outside the image come out black with mask 0. An empty rectangle
    // drops the floating selection. FALSE, the floating selection as it was,
    // when memory runs out.
    [[nodiscard]] BOOL ExtractSelection(int x, int y, int width, int height);
    // Lifts box as the floating selection, in place and attached (see
    // PlaceFloating). FALSE when memory runs out, the image then unchanged;
    // an empty box drops the floating selection and gives FALSE as well.
    [[nodiscard]] BOOL LiftBox(const CRect& box);
    // Makes pixels and mask (of one size) the floating selection at (x, y):
    // position, size, the rectangle clipped to the image, and the flags
    // (active, selection, detached). detached: the pixels are not part of
    // the base, which already shows what lies under them (a paste, a moved
    // or transformed selection); selectionOn FALSE leaves the selection
    // commands off (a transformed piece). Allocates nothing.
    void PlaceFloating(Bitmap&& pixels, Mask&& mask, int x, int y, BOOL detached, BOOL selectionOn = TRUE) noexcept;
    // No floating selection any more: its bitmap and mask freed, not active,
    // not detached, its place kept as place and the selection commands on or
    // off as given; pixels and mask untouched.
    void ForgetFloating(const CRect& place, BOOL selectionOn) noexcept;
    // The whole floating selection: pixels, mask, place and flags.
    struct FloatingState {
        Bitmap pixels;
        Mask mask;
        int x = 0, y = 0, width = 0, height = 0;
        CRect rect;
        BOOL selection = FALSE, active = FALSE, detached = FALSE;
    };
    // A copy of it; throws std::bad_alloc.
    FloatingState CopyFloatingState() const;
    // Trades it with state as a whole. Allocates nothing.
    void SwapFloatingState(FloatingState& state) noexcept;
    // The whole-image mask (which must have the image's size) becomes the
    // floating mask's visible part, 0 elsewhere; the cached mask box is
    // invalidated.
    void MaskFromFloating() noexcept;
    // The selection's writers. Ends the selection without touching the
    // pixels: no floating selection, the flags cleared, the mask emptied.
    void EndSelection() noexcept;
    // What is shown becomes the picture: the base takes the displayed
    // pixels and the floating selection is dropped, its flags cleared; the
    // mask stays for the step that follows. Throws std::bad_alloc, nothing
    // changed, only when the base has lost the display's shape.
    void PutDownFloating();
    // The move tool's drag step: the floating selection to (x, y) (position,
    // size, clipped rectangle), composited at opacity. The first move of a
    // lifted selection clears where it came from toward crBackground (unless
    // keepSource) and makes it detached. Throws std::bad_alloc when memory
    // runs out part way: the step recorded before the drag takes it back.
    void MoveFloatingTo(int x, int y, COLORREF crBackground, BOOL keepSource, int opacityPercent);
    // The displayed pixels and mask bytes of box (outside the image black,
    // mask 0) into pixels and mask; false, both untouched, for an empty box
    // or when memory runs out.
    bool CopyBox(const CRect& box, Bitmap& pixels, Mask& mask) const;
    // The same into pixels (24 bits) and mask that already have box's size,
    // asking for no memory; false, both untouched, when they do not.
    bool CopyBoxInto(const CRect& box, Bitmap& pixels, Mask& mask) const noexcept;
    // Frees the floating bitmap and mask.
    void DropFloatingSelection();
    // The base becomes the displayed image with the selection moved toward
    // the background colour; nothing when keepCopy is set.
    void ClearSelectionToBackground(COLORREF crBackground, BOOL keepCopy);
    // The displayed image becomes the base with the floating selection over
    // it at opacity (percent, clamped to 0..100). FALSE, and nothing changes,
    // without a floating selection. Only the part that can differ is
    // rewritten: the previous composite's rectangle and the new one (see
    // m_rcDisplayDiffers), so a drag costs the selection, not the image.
    [[nodiscard]] BOOL CompositeSelection(int fx, int fy, int fw, int fh, int opacityPercent);
    // Records that the displayed image may differ from the base inside rc
    // (image coordinates); the next composite or rect restore takes it back.
    void NoteDisplayDiffers(const CRect& rc);
    // Forgets where the two differ: the next composite copies the whole base.
    void ForgetDisplayDiffers() { m_bDiffersKnown = FALSE; }
    // The part of the displayed image that may differ from the base, clipped
    // to the image; the whole image when that is not known.
    CRect DisplayDiffers() const;
    // The base takes the displayed pixels of rc and of wherever else the two
    // may differ (the whole image when that is not known); afterwards they are equal.
    void CopyDisplayToBase(const CRect& rc);
    // Base and display have one shape and match the image size.
    bool BaseMatchesDisplayShape() const;
    void FlipSelectionHorz();
    void FlipSelectionVert();
    BOOL GetMaskBounds(int& x1, int& y1, int& x2, int& y2);
    void InvalidateMaskBounds() { m_bMaskBoxValid = FALSE; }
    // The box of what is selected, found from the bytes within `within`
    // alone: the caller knows nothing outside it is selected.
    void FindMaskBox(const CRect& within) noexcept;
    // The mask was just emptied: its box is known without reading it (a read
    // of a large mask's pages would bring them into memory).
    void NoteMaskEmpty() noexcept
    {
        m_bMaskEmpty = TRUE;
        m_bMaskBoxValid = TRUE;
        m_nMaskX1 = 0;
        m_nMaskY1 = 0;
        m_nMaskX2 = m_nWidth;
        m_nMaskY2 = m_nHeight;
    }
    BOOL IsSelected(int x, int y);
    // Moves the mask as one history step, a floating selection put down
    // first; FALSE, and nothing changed, when memory runs out.
    [[nodiscard]] BOOL OffsetMask(int dx, int dy);

    // ------------------------------------------------------------ selection outline
    // Traces the outline of m_pMask (bytes above 127 are selected) into
    // m_pOutline / m_nOutlineSegs, replacing the previous one; no list and 0
    // for an empty mask. The list is the image's (new[]; FreeOutline frees it).
    // When memory runs out the outline is absent and the result says why;
    // the caller tells the user (OutlineFailureText).
    OutlineFailure TraceBoundary(BoundSeg** ppSegs, int* pnSegs);
    void FreeOutline();

    // ------------------------------------------------------------ image sources (clipboards, capture, crop)
    // Crops to the pending crop frame (intersected with the image): one
    // history step "이미지 자르기", no selection afterwards. FALSE without a
    // pending frame, for a frame with nothing of the image in it (the frame is
    // then dropped, nothing recorded) and when memory runs out.
    [[nodiscard]] BOOL ApplyCrop();
    // The internal image clipboard (bitmap, mask of its size, bits, colour
    // mode) composited over white, in the clipboard's colour mode. FALSE,
    // the image unchanged, when the clipboard is empty; std::bad_alloc when
    // memory runs out. No history step.
    [[nodiscard]] BOOL CreateFromFrameClipboard(const Bitmap& clip, const BYTE* clipMask, int clipBits,
                                                int clipMode, BOOL clipFull);
    // The system clipboard's picture with the colour-mode rule. FALSE, the
    // image unchanged, when there is none or it is malformed; std::bad_alloc
    // when memory runs out. No history step.
    [[nodiscard]] BOOL PasteFromClipboard();
    [[nodiscard]] BOOL PasteFromDib(const BYTE* dib, std::size_t size);
    static BOOL CanPasteDib();
    // Puts the floating selection over white, or the whole image, reduced to
    // the image's colour mode, on the system clipboard. FALSE when the
    // clipboard refused it; std::bad_alloc when memory runs out, which the
    // caller says as such.
    [[nodiscard]] BOOL CopyToClipboard();
    // The picture CopyToClipboard puts there: the image's own bitmap where
    // nothing changes on the way, else out made so; null when that failed.
    [[nodiscard]] const Bitmap* BuildClipboardPicture(Bitmap& out) const;
    // Readers of a packed DIB's header (info or core header).
    static WORD DibColorCount(const void* header);
    static WORD DibPaletteSize(const void* header);
    static const BYTE* DibBits(const void* header);
    // A captured picture (any depth) becomes the image: 24-bit working form,
    // RGB mode, no selection. FALSE, the image unchanged, when it is empty.
    [[nodiscard]] BOOL AdoptCapture(Bitmap&& shot);
    // The seven captures through the installed capture source; a cancelled
    // capture leaves the image empty (the caller tests the size).
    void CaptureFullScreen(const CaptureOptions& options);
    void CaptureActiveWindow(const CaptureOptions& options);
    void CaptureActiveClient(const CaptureOptions& options);
    void CaptureObject(const CaptureOptions& options);
    void CaptureArea(const CaptureOptions& options);
    void CaptureCursor(const CaptureOptions& options);
    void CaptureMenu(const CaptureOptions& options);

    // ------------------------------------------------------------ filters (tone, blur, colour)
    // Filters with a dialog take (pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight,
    // own values..., bApply): bApply 0 renders the window of pbmpSrc into
    // pbmpDst (blended through m_pMask over m_bmpBase while a floating
    // selection exists); bApply 1 filters m_bmpFloat in place while a floating
    // selection exists, else writes the whole image into m_bmpDisplay.
    void GaussianBlur(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRadius,
                      BOOL bApply);
    void UnsharpMask(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRadius,
                     int nAmount, int nThreshold, BOOL bApply);
    static void FindIirConstants(double* pNp, double* pNm, double* pDp, double* pDm, double* pBp, double* pBm,
                                 double dStdDev);
    static void TransferIirPixels(const double* pSp, const double* pSm, BYTE* pOut, int nCount);

    // Filters without a dialog: always on m_bmpFloat (floating selection) or m_bmpDisplay.
    void Invert();
    void Desaturate();
    void Equalize();
    void Normalize();
    void Blur();
    void Sobel();
    void RemoveScratches();
    static double GetHistogramValue(const struct EqualizeTables& tables, int nChannel, int nValue);
    // Copies row k of an nWidth x nHeight x 3 buffer (row -1 mirrors to 1, row
    // nHeight repeats the last) to pRow, which points one pixel into a row
    // buffer with a guard pixel at each end, and fills the guards.
    static void FetchEdgeRow(const BYTE* pImage, BYTE* pRow, int k, int nWidth, int nHeight);

    void Sharpen(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nStrength,
                 BOOL bApply);
    // Fills the tables' positive and negative halves (filters/filter_tables.h).
    static void BuildSharpenTables(int nStrength, struct SharpenTables& tables);
    // One row of nCount pixels (3 bytes each) through the tables' positive
    // half; the negative rows point at the row's second pixel. First and last
    // pixel are copied.
    static void SharpenRow(const struct SharpenTables& tables, int nCount, const BYTE* pSrc, BYTE* pDst,
                           const int* pNegAbove, const int* pNegAt, const int* pNegBelow);

    void BrightnessContrast(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nBrightness, int nContrast, BOOL bApply);
    void Gamma(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dGamma,
               BOOL bApply);
    void Colorize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmountRed,
                  int nAmountGreen, int nAmountBlue, int nTargetRed, int nTargetGreen, int nTargetBlue,
                  BOOL bApply);
    // Each array holds 7 values: [0] all colours, [1..6] red, yellow, green, cyan, blue, magenta.
    void HueSaturation(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                       const double* pdHue, const double* pdLightness, const double* pdSaturation, BOOL bApply);
    static void BuildHueSaturationTables(const double* pdHue, const double* pdLightness,
                                         const double* pdSaturation, struct HueSaturationTables& tables);
    void Threshold(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nLevel,
                   BOOL bApply);
    void Posterize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nLevels,
                   BOOL bApply);
    void Solarize(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nThreshold,
                  BOOL bApply);
    // ppTables: the red, green and blue tables (filters/filter_support.h).
    void Levels(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                const struct LevelsTables* ppTables, BOOL bApply);
    void OldPhoto(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nIntensity,
                  BOOL bApply);

    // ------------------------------------------------------------ filters (neighbourhood, geometric, random)
    // Every filter takes (dst, src, x, y, w, h, values..., apply): preview
    // mode renders the window into dst, apply mode changes the image or the
    // floating selection (src/filters/).
    struct TilePolygon {
        int nCount = 0;
        double x[12] = {};
        double y[12] = {};
    };

    void Cubism(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nTileSize,
                BOOL bApply);
    static void ShuffleTileOrder(RandomGenerator& rng, int n, int* pOrder);
    static double RandomScaled(RandomGenerator& rng, double v);
    static int RandomBelow(RandomGenerator& rng, int n);
    static void ClearTilePolygon(TilePolygon& poly);
    static void AddTileVertex(TilePolygon& poly, double x, double y);
    static void RotateTilePolygon(TilePolygon& poly, double angle);
    static void OffsetTilePolygon(TilePolygon& poly, double dx, double dy);
    static int GetTileBounds(const TilePolygon& poly, double& minX, double& minY, double& maxX, double& maxY);
    static void FillTilePolygon(const TilePolygon& poly, const BYTE* color, BYTE* pBuffer, int nW, int nH);
    static void TraceTileEdge(int x1, int y1, int x2, int y2, int nOffset, int* pLeft, int* pRight);
    static double TileOpacity(const double* dir, double inv, double dx, double dy);

    void GlassTile(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nTileWidth,
                   int nTileHeight, BOOL bApply);
    void Curtain(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nDirection,
                 BOOL bApply);

    void Emboss(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAngle,
                int nElevation, int nDepth, BOOL bApply);
    void ColorEmboss(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dAngle,
                     double dElevation, int nDepth, BOOL bApply);
    void SetUpEmbossLight(double dAzimuth, double dElevation, int nDepth);
    // Rows are BGR; pixels 1 .. n - 2 of the middle row are shaded.
    void ShadeEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, BYTE* pOut, int n) const;
    void ShadeColorEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, const BYTE* pColor, BYTE* pOut,
                             int n) const;

    void Despeckle(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmount,
                   int nMax, BOOL bApply);

    void CameraEnhance(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                       int nBrightness, int nQuality, int nSaturation, int nSharpness, int nSpeckRemoval,
                       int nNoiseStrength, BOOL bApply);
    static double BrightnessContrastCurve(double v, double b, double c);

    void Median(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                BOOL bApply);
    void Maximum(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                 BOOL bApply);
    void Minimum(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                 BOOL bApply);
    void UserFilter(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                    const int* pnKernel, int nScale, int nOffset, BOOL bApply);

    void Shade(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAzimuth,
               int nElevation, int bColor, BOOL bApply);

    void MotionBlur(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAngle,
                    int nLength, BOOL bApply);

    void AddNoise(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dRed,
                  double dGreen, double dBlue, int bIndependent, BOOL bApply);
    void Spread(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmountX,
                int nAmountY, BOOL bApply);
    void PixelShift(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmount,
                    int nType, BOOL bApply);
    // A normal deviate from the process-wide generator, or from rng.
    static double GaussRandom();
    static double GaussRandom(RandomGenerator& rng);

    void ChannelShift(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRedX,
                      int nRedY, int nGreenX, int nGreenY, int nBlueX, int nBlueY, BOOL bApply);
    void PaperTile(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSize,
                   int nSpace, BOOL bApply);
    void ReduceColors(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nColors,
                      BOOL bApply);
    // Effects of dialogs that nothing opens: they change nothing.
    void Oilify(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nIntensity, BOOL bApply);
    void Pixelize(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nTileWidth, int nTileHeight,
                  BOOL bApply);
    void Smooth(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nIntensity, BOOL bApply);
    void BumpMap(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmbient,
                 double dAngle, int nDepth, double dElevation, int, int, int, BOOL bApply);
    void DeInterlace(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nType, BOOL bApply);

    void Fibers(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nDepth,
                int nDetail, int nMode, double dGamma, BOOL bApply);

    // ------------------------------------------------------------ members
    CEnhMetaFileDC m_metaFile;
    Bitmap m_bmpDisplay;
    Bitmap m_bmpBase;
    Bitmap m_bmpFloat;
    DWORD m_dwColorResFlags = 0;
    RGBQUAD* m_pPalette = nullptr; // points into m_paletteTable, or null
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nColorMode = 0;
    BOOL m_bIndexed = FALSE;
    Mask m_pMask;      // m_nWidth x m_nHeight
    Mask m_pFloatMask; // m_nFloatWidth x m_nFloatHeight, while a selection floats
    std::string m_strPath;
    CRect m_rcFloat;
    int m_nFloatX = 0;
    int m_nFloatY = 0;
    int m_nFloatWidth = 0;
    int m_nFloatHeight = 0;
    std::list<std::unique_ptr<UndoStep>> m_undoList; // newest first
    std::list<std::unique_ptr<UndoStep>> m_redoList; // newest first
    EndedRows m_endedRows; // set aside by a step that may yet be taken back
    int m_nHistoryIndex = 0;

    // Transform-frame state of the selection transform tools.
    BOOL m_bTransformFrame = FALSE;
    CPoint m_ptFrame[4];
    CRect m_rcFrameHandle[4];
    CPoint m_ptFrameStart[4];  // corners as set up, moved by the distortion drag
    CRect m_rcFrameStart;       // the floating rectangle on screen at the set-up
    double m_dFrameCenterX = 0, m_dFrameCenterY = 0;
    double m_dFrameAngle = 0, m_dFrameSkewH = 0, m_dFrameSkewV = 0;
    int m_nFrameSetUps = 0;     // counts the set-ups, so a tool knows its matrix is stale

    // The crop tool's pending frame, in image pixels (scrolling or zooming
    // before the crop must not change what is cropped).
    int m_rcCrop[4] = {0, 0, 0, 0}; // x1, y1, x2, y2
    int m_nCropOffsetX = 0;
    int m_nCropOffsetY = 0;
    BOOL m_bCropPending = FALSE;

    BoundSeg* m_pOutline = nullptr;
    int m_nOutlineSegs = 0;

    BOOL m_bMaskEmpty = TRUE;
    BOOL m_bMaskBoxValid = TRUE;
    int m_nMaskX1 = 0;
    int m_nMaskX2 = 0;
    int m_nMaskY1 = 0;
    int m_nMaskY2 = 0;

    double m_embossLight[7] = {0, 0, 0, 0, 0, 0, 0};

    // Outside this rectangle the displayed image equals the base (while
    // m_bDiffersKnown): kept by the composite, the merge and every reported
    // change, so per-event work can skip the rest of the image.
    CRect m_rcDisplayDiffers;
    BOOL m_bDiffersKnown = FALSE;

    std::vector<RGBQUAD> m_paletteTable; // the colour table the image owns
    int m_nHistoryDepth = -1; // -1: follow the depth source

private:
    // Tests build states that break the rules through it.
    friend struct ImageStateBreaker;
    BOOL m_bSelection = FALSE;
    BOOL m_bSelectionActive = FALSE;
    BOOL m_bFloatDetached = FALSE;

    void PruneObservers();
    // The base/display rule of CheckInvariants: empty when it holds.
    std::string DisplayApartFromBase() const;

    // OffsetMask's move in two halves: the target box (left -1 when nothing
    // is selected) and the bytes that go there, which may throw
    // std::bad_alloc and change nothing; then the move, which cannot fail.
    CRect TakeMovedMask(int dx, int dy, std::vector<BYTE>& moved);
    void PutMovedMask(const CRect& target, const std::vector<BYTE>& moved);
    // Makes pixels (24-bit) the image's new source: base copy, empty mask,
    // no selection, the history started with historyCode; setMode sets the
    // colour-mode fields. Every allocation comes first: FALSE, and the image
    // unchanged, when memory runs out.
    template <class SetMode>
    BOOL AdoptNewSource(Bitmap& pixels, int historyCode, SetMode&& setMode);
    // Removed entries stay as nullptr while a notification runs.
    std::vector<ImageObserver*> m_observers;
    int m_nNotifyDepth = 0;
    int m_nHeld = 0;
    CRect m_rcHeldArea;
    bool m_bHeldResize = false;
};

// Told the first rule an image breaks after a command, a tool's step, a
// History jump or a drop. Empty: debug builds stop and release builds log
// the rule.
using ImageRuleHandler = std::function<void(const std::string&)>;
void SetImageRuleHandler(ImageRuleHandler handler);
// Checks image's rules (CheckInvariants) and hands a broken one on as above.
void CheckImageRules(const CPaintImage* image);
