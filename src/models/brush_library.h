// The brush library's state the painting tools read: the loaded set, the
// current dab built from one of its tips, the brush curve, the blur and the
// brush texture. The library page shows and edits it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/brush_tip.h"

class BrushLibrary {
public:
    BrushLibrary();

    // Replaces the set by a file's tips; on failure the set stays as it was.
    BrushSetStatus LoadBrushSet(const std::string& path);
    BrushSetStatus SaveBrushSet(const std::string& path) const;
    // Builds the dab from tip m_nCurrentTip, the blur and the curve. An index
    // that names no tip keeps the dab as it is (false).
    bool BuildCurrentDab();
    // Start-up: loads the first set of the folder (in name order) and makes
    // its fourth tip the dab. Returns the set names found; none loads nothing.
    // status (optional) tells how the first set read.
    std::vector<std::string> StartUp(const std::string& folder, BrushSetStatus* status = nullptr);
    // Drops the set and the dab (the state before start-up).
    void Reset();
    // Makes a mask the dab, with the axes and first value of the tip it came from.
    void SetDab(std::shared_ptr<const std::vector<BYTE>> mask, int width, int height, const BrushTip& from);

    std::vector<BrushTip> m_listTips;
    // Every rebuild makes a new mask; a stroke keeps the one it took.
    std::shared_ptr<const std::vector<BYTE>> m_pDabMask; // null: no dab
    int m_nDabWidth = 0;
    int m_nDabHeight = 0;
    double m_xAxis[2] = {0, 0};
    double m_yAxis[2] = {0, 0};
    double m_dDabValueA = 0;
    int m_pBrushCurve[256];
    int m_nBlur = 0;
    int m_nCurrentTip = 0;

    // The brush texture (one byte a pixel); null until one is picked.
    std::shared_ptr<const std::vector<BYTE>> m_pTexture;
    int m_nTextureWidth = 0;
    int m_nTextureHeight = 0;
};

// A tip's coverage with a margin of `blur` (plus `extra` on the right and
// bottom), blurred; null for a tip without whole coverage.
std::shared_ptr<std::vector<BYTE>> BlurredTipMask(const BrushTip& tip, int blur, int extra, int* width, int* height);

// The library the painting tools read; the one the program uses lives in the
// application state (image/app_state).
BrushLibrary& TheBrushLibrary();

// The sorted names of the .pbr files in folder.
std::vector<std::string> ListBrushSets(const std::string& folder);
