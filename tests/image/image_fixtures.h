// Small images drawn in code for the image tests, and the selections the
// image, tool and view tests lift from them.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image/image_observer.h"
#include "image/paint_image.h"

// Every operation leaves the image coherent (sizes, masks, palette, history).
#define EXPECT_IMAGE_COHERENT(img) EXPECT_EQ((img).CheckInvariants(), "")

// Writes the selection flags, which only the image's verbs write, for a
// test that needs a state no verb makes (or one that breaks a rule).
struct ImageStateBreaker {
    static void SetSelectionOn(CPaintImage& img, BOOL on) { img.m_bSelection = on; }
    static void SetSelectionActive(CPaintImage& img, BOOL active) { img.m_bSelectionActive = active; }
    static void SetFloatDetached(CPaintImage& img, BOOL detached) { img.m_bFloatDetached = detached; }
};

namespace image_test {

// A W x H true-colour image whose pixel (x, y) is (x * 10 + y, x + y * 10, 3 * x + y) in B, G, R.
inline void MakePattern(CPaintImage& img, int w, int h)
{
    img.Create(w, h, 0, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = img.m_bmpDisplay.RowPtr(y) + x * 3;
            p[0] = BYTE(x * 10 + y);
            p[1] = BYTE(x + y * 10);
            p[2] = BYTE(3 * x + y);
        }
    img.m_bmpBase = img.m_bmpDisplay;
}

// Sets mask bytes of a rectangle.
inline void FillMask(CPaintImage& img, int x1, int y1, int x2, int y2, BYTE v)
{
    for (int y = y1; y < y2; ++y)
        std::memset(img.m_pMask + y * img.m_nWidth + x1, v, x2 - x1);
    img.InvalidateMaskBounds();
}

// Selects box with the weight and lifts it into a floating selection, as the
// selection tools leave it.
inline void SelectAndLift(CPaintImage& img, const CRect& box, BYTE weight = 255)
{
    FillMask(img, box.left, box.top, box.right, box.bottom, weight);
    img.LiftBox(box);
}

inline std::vector<BYTE> MaskBytes(const CPaintImage& img)
{
    return std::vector<BYTE>(img.m_pMask.get(), img.m_pMask.get() + img.m_nWidth * img.m_nHeight);
}

// Records every observer call as text.
struct RecordingObserver : ImageObserver {
    std::vector<int> rows; // codes, as a History list would hold them
    int current = -1;
    int resized = 0;
    int areas = 0;
    CRect lastArea;
    void OnHistoryRowsTruncated(int n) override { rows.resize(std::min<std::size_t>(rows.size(), n)); }
    void OnHistoryRowAppended(int code) override { rows.push_back(code); }
    void OnHistoryFirstRowDropped() override { rows.erase(rows.begin()); }
    void OnHistoryIndexChanged(int row) override { current = row; }
    void OnImageResized(int, int) override { ++resized; }
    void OnAreaChanged(const CRect& rc) override { ++areas; lastArea = rc; }
};

inline std::vector<BYTE> FloatMaskBytes(const CPaintImage& img)
{
    return img.m_pFloatMask ? std::vector<BYTE>(img.m_pFloatMask.get(), img.m_pFloatMask.get() + img.m_pFloatMask.Size())
                            : std::vector<BYTE>();
}

// Pixels, masks, floating selection, flags, size, mode and history: what
// must not change when an operation fails, or what it must come to.
struct ImageSnapshot {
    Bitmap display;
    Bitmap base;
    std::vector<BYTE> mask;
    std::vector<int> history;
    int index;
    int width;
    int height;
    int bits;
    int mode;
    Bitmap floating;
    std::vector<BYTE> floatMask;
    CRect floatBox;
    BOOL flags[3];
    explicit ImageSnapshot(const CPaintImage& img)
        : display(img.m_bmpDisplay), base(img.m_bmpBase),
          mask(img.m_pMask ? MaskBytes(img) : std::vector<BYTE>()), history(img.GetHistoryCodes()),
          index(img.m_nHistoryIndex), width(img.m_nWidth), height(img.m_nHeight), bits(img.m_nBitsPerPixel),
          mode(img.m_nColorMode), floating(img.m_bmpFloat), floatMask(FloatMaskBytes(img)),
          floatBox(img.m_nFloatX, img.m_nFloatY, img.m_nFloatX + img.m_nFloatWidth, img.m_nFloatY + img.m_nFloatHeight),
          flags{img.SelectionActive(), img.FloatDetached(), img.SelectionOn()}
    {
    }
    void ExpectSame(const CPaintImage& img) const
    {
        EXPECT_TRUE(img.m_bmpDisplay == display);
        EXPECT_TRUE(img.m_bmpBase == base);
        EXPECT_EQ(img.m_pMask ? MaskBytes(img) : std::vector<BYTE>(), mask);
        EXPECT_TRUE(img.m_bmpFloat == floating);
        EXPECT_EQ(FloatMaskBytes(img), floatMask);
        if (!floatMask.empty()) {
            EXPECT_EQ(CRect(img.m_nFloatX, img.m_nFloatY, img.m_nFloatX + img.m_nFloatWidth,
                            img.m_nFloatY + img.m_nFloatHeight),
                      floatBox);
        }
        EXPECT_EQ(img.SelectionActive(), flags[0]);
        EXPECT_EQ(img.FloatDetached(), flags[1]);
        EXPECT_EQ(img.SelectionOn(), flags[2]);
        EXPECT_EQ(img.GetHistoryCodes(), history);
        EXPECT_EQ(img.m_nHistoryIndex, index);
        EXPECT_EQ(img.m_nWidth, width);
        EXPECT_EQ(img.m_nHeight, height);
        EXPECT_EQ(img.m_nBitsPerPixel, bits);
        EXPECT_EQ(img.m_nColorMode, mode);
    }
};

} // namespace image_test
