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

    // ------------------------------------------------------------ filters (neighbourhood, geometric, random)
    // Every filter takes (dst, src, x, y, w, h, values..., apply): preview
    // mode renders the window into dst, apply mode changes the image or the
    // floating selection (src/filters/).
    struct TilePolygon {
        int nCount = 0;
        double x[12] = {};
        double y[12] = {};
    };

    void Cubism(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nTileSize,
                int bApply);
    static void ShuffleTileOrder(int n, int* pOrder);
    static double RandomScaled(double v);
    static int RandomBelow(int n);
    static void ClearTilePolygon(TilePolygon& poly);
    static void AddTileVertex(TilePolygon& poly, double x, double y);
    static void RotateTilePolygon(TilePolygon& poly, double angle);
    static void OffsetTilePolygon(TilePolygon& poly, double dx, double dy);
    static int GetTileBounds(const TilePolygon& poly, double& minX, double& minY, double& maxX, double& maxY);
    static void FillTilePolygon(const TilePolygon& poly, const BYTE* color, BYTE* pBuffer, int nW, int nH);
    static void TraceTileEdge(int x1, int y1, int x2, int y2, int nOffset, int* pLeft, int* pRight);
    static double TileOpacity(const double* dir, double inv, double dx, double dy);

    void GlassTile(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nTileWidth,
                   int nTileHeight, int bApply);
    void Curtain(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nDirection,
                 int bApply);

    void Emboss(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAngle,
                int nElevation, int nDepth, int bApply);
    void ColorEmboss(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dAngle,
                     double dElevation, int nDepth, int bApply);
    void SetUpEmbossLight(double dAzimuth, double dElevation, int nDepth);
    // Rows are BGR; pixels 1 .. n - 2 of the middle row are shaded.
    void ShadeEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, BYTE* pOut, int n) const;
    void ShadeColorEmbossRow(const BYTE* pTop, const BYTE* pMid, const BYTE* pBottom, const BYTE* pColor, BYTE* pOut,
                             int n) const;

    void Despeckle(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmount,
                   int nMax, int bApply);

    void CameraEnhance(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                       int nBrightness, int nQuality, int nSaturation, int nSharpness, int nSpeckRemoval,
                       int nNoiseStrength, int bApply);
    static double BrightnessContrastCurve(double v, double b, double c);

    void Median(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                int bApply);
    void Maximum(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                 int bApply);
    void Minimum(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSpan,
                 int bApply);
    void UserFilter(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                    const int* pnKernel, int nScale, int nOffset, int bApply);

    void Shade(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAzimuth,
               int nElevation, int bColor, int bApply);

    void MotionBlur(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAngle,
                    int nLength, int bApply);

    void AddNoise(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, double dRed,
                  double dGreen, double dBlue, int bIndependent, int bApply);
    void Spread(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmountX,
                int nAmountY, int bApply);
    void PixelShift(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nAmount,
                    int nType, int bApply);
    static double GaussRandom();

    void ChannelShift(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nRedX,
                      int nRedY, int nGreenX, int nGreenY, int nBlueX, int nBlueY, int bApply);
    void PaperTile(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nSize,
                   int nSpace, int bApply);
    void ReduceColors(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nColors,
                      int bApply);
    // Effects of dialogs that nothing opens: they change nothing.
    void Oilify(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nIntensity, int bApply);
    void Pixelize(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nTileWidth, int nTileHeight,
                  int bApply);
    void Smooth(Bitmap* pbmpDst, int nX, int nY, int nWidth, int nHeight, int nIntensity, int bApply);

    void Fibers(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight, int nDepth,
                int nDetail, int nMode, double dGamma, int bApply);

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
