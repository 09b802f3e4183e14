// What keys that are not the picture's must leave alone: its pixels, its
// selection and History (its steps to undo and to redo).
#pragma once

#include <vector>

#include "image/paint_image.h"

inline std::vector<BYTE> Pixels(const Bitmap& bmp)
{
    return std::vector<BYTE>(bmp.Data(), bmp.Data() + bmp.DataSize());
}

struct PictureState {
    std::vector<BYTE> pixels;
    bool selection = false;
    CRect place;
    std::vector<int> history;
    int historyIndex = 0;
    bool operator==(const PictureState&) const = default;
};

inline PictureState StateOf(const CPaintImage& image)
{
    return {Pixels(image.m_bmpDisplay), image.SelectionOn() != FALSE, image.m_rcFloat, image.GetHistoryCodes(),
            image.m_nHistoryIndex};
}
