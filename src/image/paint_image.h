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
    // Traces the outline of m_pMask (bytes above 127 are selected) into
    // m_pOutline / m_nOutlineSegs, replacing the previous one; no list and 0
    // for an empty mask. The list is the image's (new[]; FreeOutline frees it).
    void TraceBoundary(BoundSeg** ppSegs, int* pnSegs);
    void FreeOutline();

    // ------------------------------------------------------------ image sources (clipboards, capture, crop)

    // ------------------------------------------------------------ filters (tone, blur, colour)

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
