// An image, a view and option values for the selection, move, crop and
// transform tool tests.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_tool_host.h"
#include "fake_tool_options.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "tools/tool_options.h"

// Option values of the selection, move, crop and transform tools.
class SelectionOptions : public FakeToolOptions {
public:
    // Mode 1 replaces the old selection, 2 adds, 3 subtracts and 4 intersects.
    SelectionOptions()
    {
        // No feathering and an exact colour match unless a test says otherwise.
        values = {{"Floater/Mode", 1}, {"Move/Opacity", 100}, {"Floater/Width", 32}, {"Floater/Height", 32},
                  {"Floater/Feather", 0}, {"Floater/Tolerance", 0}};
    }
    void SetSelectionMode(int mode) override { values["Floater/Mode"] = mode; }
    // Only logs the mode and leaves values alone, so a test can tell a mode merely shown from one
    // stored by SetSelectionMode.
    void ShowSelectionMode(int mode) override
    {
        if (shown)
            shown->push_back(mode);
    }
    std::vector<int>* shown = nullptr; // the modes the panel was asked to show
};

// Registers its own options for the tools on construction and clears them on destruction. The host
// points at the image member, so a fixture must stay where it was built.
class SelectionFixture {
public:
    explicit SelectionFixture(int w = 20, int h = 16)
    {
        SetToolOptions(&options);
        image.Create(w, h, 0, 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The first two bytes encode column and row, so shifted pixels can be told apart;
                // the values wrap from 26 on (260 becomes 4).
                BYTE* p = image.m_bmpDisplay.RowPtr(y) + x * 3;
                p[0] = BYTE(x * 10);
                p[1] = BYTE(y * 10);
                p[2] = BYTE(100);
            }
        image.m_bmpBase = image.m_bmpDisplay;
        host.image = &image;
    }
    ~SelectionFixture() { SetToolOptions(nullptr); }

    // Fills columns x1 to x2 - 1 of rows y1 to y2 - 1 without clipping, so the rectangle must lie
    // inside the image. Earlier contents elsewhere stay, and no undo step, flag or box is set
    // here.
    void SetMask(int x1, int y1, int x2, int y2, BYTE v)
    {
        if (!image.m_pMask)
            image.ResetMask();
        for (int y = y1; y < y2; ++y)
            std::memset(image.m_pMask + y * image.m_nWidth + x1, v, std::size_t(x2 - x1));
        // The bytes were written directly, so the image must be told that its mask bounds are out
        // of date.
        image.InvalidateMaskBounds();
    }
    BYTE MaskAt(int x, int y) const { return image.m_pMask[std::size_t(y) * image.m_nWidth + x]; }
    // Returns a copy, so it can serve as a snapshot to compare with later; the mask must already
    // exist.
    std::vector<BYTE> Mask() const
    {
        return std::vector<BYTE>(image.m_pMask.get(), image.m_pMask.get() + image.m_pMask.Size());
    }
    int NewestCode() const { return image.m_undoList.empty() ? -1 : image.m_undoList.front()->nCode; }
    std::size_t Steps() const { return image.m_undoList.size(); }
    // GetPixelColor takes the row first, hence the swapped arguments.
    COLORREF Pixel(int x, int y) const { return image.m_bmpDisplay.GetPixelColor(y, x); }
    bool Flags(int active, int lifted, int has) const
    {
        return image.SelectionActive() == active && image.FloatDetached() == lifted && image.SelectionOn() == has;
    }

    ScopedAppState appState;
    SelectionOptions options;
    CPaintImage image;
    FakeToolHost host;
};
