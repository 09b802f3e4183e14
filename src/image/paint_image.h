// The image of one document: pixels in the 24-bit blue-green-red working
// form, the colour mode the image came with, the selection masks, the
// floating selection and the undo history. Filters are methods of this class
// too (src/filters/).
#pragma once

#include <list>
#include <memory>
#include <string>

#include "image/metafile_dc.h"
#include "platform/bitmap.h"
#include "platform/wintypes.h"

struct UndoStep;
struct BoundSeg;
class ImageObserver;

class CPaintImage {
public:
    CPaintImage();
    virtual ~CPaintImage();
    CPaintImage(const CPaintImage&) = delete;
    CPaintImage& operator=(const CPaintImage&) = delete;

    // ------------------------------------------------------------ image object
    BOOL LoadFromFile(const std::string& path);
    void Create(int width, int height, int background, int kind);

    // ------------------------------------------------------------ undo engine

    // ------------------------------------------------------------ floating selection and mask

    // ------------------------------------------------------------ selection outline

    // ------------------------------------------------------------ image sources (clipboards, capture, crop)

    // ------------------------------------------------------------ filters (tone, blur, colour)
    // Filters with a dialog take (pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight,
    // own values..., bApply): bApply 0 renders the window of pbmpSrc into
    // pbmpDst (blended through m_pMask over m_bmpBase while a floating
    // selection exists); bApply 1 filters m_bmpFloat in place while a floating
    // selection exists, else writes the whole image into m_bmpDisplay.
    void GaussianBlur(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRadius,
                      BOOL bApply);
    void UnsharpMask(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRadius,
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
    static double GetHistogramValue(int nChannel, int nValue);
    // Copies row k of an nWidth x nHeight x 3 buffer (row -1 mirrors to 1, row
    // nHeight repeats the last) to pRow, which points one pixel into a row
    // buffer with a guard pixel at each end, and fills the guards.
    static void FetchEdgeRow(const BYTE* pImage, BYTE* pRow, int k, int nWidth, int nHeight);

    void Sharpen(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nStrength,
                 BOOL bApply);
    // Fills g_nSharpenPos / g_nSharpenNeg (filters/sharpen_tables.h).
    static void BuildSharpenTables(int nStrength);
    // One row of nCount pixels (3 bytes each); the negative rows point at the
    // row's second pixel. First and last pixel are copied.
    static void SharpenRow(int nCount, const BYTE* pSrc, BYTE* pDst, const int* pNegAbove, const int* pNegAt,
                           const int* pNegBelow);

    void BrightnessContrast(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nBrightness, int nContrast, BOOL bApply);
    void Gamma(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dGamma,
               BOOL bApply);
    void Colorize(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmountRed,
                  int nAmountGreen, int nAmountBlue, int nTargetRed, int nTargetGreen, int nTargetBlue,
                  BOOL bApply);
    // Each array holds 7 values: [0] all colours, [1..6] red, yellow, green, cyan, blue, magenta.
    void HueSaturation(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                       const double* pdHue, const double* pdLightness, const double* pdSaturation, BOOL bApply);
    static void BuildHueSaturationTables(const double* pdHue, const double* pdLightness,
                                         const double* pdSaturation);
    void Threshold(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nLevel,
                   BOOL bApply);
    void Posterize(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nLevels,
                   BOOL bApply);
    void Solarize(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nThreshold,
                  BOOL bApply);
    // ppTables: the red, green and blue tables (filters/filter_support.h).
    void Levels(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                const struct LevelsTables* ppTables, BOOL bApply);
    void OldPhoto(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nIntensity,
                  BOOL bApply);

    // ------------------------------------------------------------ filters (neighbourhood, geometric, random)

    // ------------------------------------------------------------ members
    CEnhMetaFileDC m_metaFile;
    Bitmap m_bmpDisplay;
    Bitmap m_bmpBase;
    Bitmap m_bmpFloat;
    DWORD m_dwColorResFlags = 0;
    RGBQUAD* m_pPalette = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nColorMode = 0;
    BOOL m_bIndexed = FALSE;
    BYTE* m_pMask = nullptr;
    BYTE* m_pFloatMask = nullptr;
    std::string m_strPath;
    BOOL m_bSelection = FALSE;
    CRect m_rcFloat;
    BOOL m_bSelectionActive = FALSE;
    BOOL m_bFloatDetached = FALSE;
    int m_nFloatX = 0;
    int m_nFloatY = 0;
    int m_nFloatWidth = 0;
    int m_nFloatHeight = 0;
    std::list<std::unique_ptr<UndoStep>> m_undoList; // newest first
    std::list<std::unique_ptr<UndoStep>> m_redoList; // newest first
    int m_nHistoryIndex = 0;

    // Transform-frame state of the selection transform tools.
    BOOL m_bTransformFrame = FALSE;
    CPoint m_ptFrame[4];
    CRect m_rcFrameHandle[4];

    int m_rcCrop[4] = {0, 0, 0, 0}; // x1, y1, x2, y2 in view client coordinates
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
};

// Colour count and colour table of the active image.
extern unsigned int g_nImageColors;
extern RGBQUAD* g_pImagePalette;
