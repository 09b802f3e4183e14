/*
 * Holds the brush set and turns its current tip into the dab mask. BuildCurrentDab pads the tip's
 * coverage, blurs it and passes it through the brush curve, so a change of tip, blur or curve
 * shows in the mask only after another call. StartUp loads the first set of a folder by name and
 * builds a first dab from it.
 */
#include "panels/brush_library.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

BrushLibrary::BrushLibrary() { Reset(); }

void BrushLibrary::Reset()
{
    m_listTips.clear();
    m_pDabMask.reset();
    m_nDabWidth = m_nDabHeight = 0;
    m_xAxis[0] = m_xAxis[1] = m_yAxis[0] = m_yAxis[1] = 0;
    m_dDabValueA = 0;
    // The identity curve: each value maps to itself.
    for (int i = 0; i < 256; ++i)
        m_pBrushCurve[i] = i;
    m_nBlur = 0;
    m_nCurrentTip = 0;
    m_pTexture.reset();
    m_nTextureWidth = m_nTextureHeight = 0;
}

BrushSetStatus BrushLibrary::LoadBrushSet(const std::string& path)
{
    return ReadBrushSet(path, m_listTips);
}

BrushSetStatus BrushLibrary::SaveBrushSet(const std::string& path) const { return WriteBrushSet(path, m_listTips); }

bool BrushLibrary::BuildCurrentDab()
{
    if (m_nCurrentTip < 0 || m_nCurrentTip >= int(m_listTips.size()))
        return false;
    const BrushTip& tip = m_listTips[std::size_t(m_nCurrentTip)];
    // The rows are copied by width and height, so coverage shorter than their product would be
    // read past its end. On failure the previous dab stays as it was.
    if (tip.nWidth <= 0 || tip.nHeight <= 0 ||
        tip.pCoverage.size() < std::size_t(tip.nWidth) * std::size_t(tip.nHeight))
        return false;
    // The blur needs a border of b pixels on every side to spread into: a 30 x 20 tip with b = 3
    // gives a 36 x 26 mask, zero around the copied rows.
    const int b = std::clamp(m_nBlur, 0, 10);
    const int w = tip.nWidth + 2 * b, h = tip.nHeight + 2 * b;
    auto mask = std::make_shared<std::vector<BYTE>>(std::size_t(w) * std::size_t(h), BYTE(0));
    for (int y = 0; y < tip.nHeight; ++y)
        std::memcpy(mask->data() + std::size_t(y + b) * std::size_t(w) + std::size_t(b),
                    tip.pCoverage.data() + std::size_t(y) * std::size_t(tip.nWidth), std::size_t(tip.nWidth));
    BlurMask(mask->data(), w, h, b);
    BYTE map[256];
    CurveByteMap(m_pBrushCurve, map);
    for (BYTE& v : *mask)
        v = map[v];
    m_nDabWidth = w;
    m_nDabHeight = h;
    m_xAxis[0] = tip.xAxis[0];
    m_xAxis[1] = tip.xAxis[1];
    m_yAxis[0] = tip.yAxis[0];
    m_yAxis[1] = tip.yAxis[1];
    m_dDabValueA = tip.nValueA;
    // The mask is built aside and swapped in whole, so it is never seen half done.
    m_pDabMask = std::move(mask);
    return true;
}

std::vector<std::string> ListBrushSets(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (ext == ".pbr")
            names.push_back(entry.path().filename().string());
    }
    // StartUp takes the first name, so this order decides which set is loaded.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> BrushLibrary::StartUp(const std::string& folder, BrushSetStatus* status)
{
    std::vector<std::string> names = ListBrushSets(folder);
    // With no sets, status is left unwritten.
    if (names.empty())
        return names;
    const BrushSetStatus read = LoadBrushSet((std::filesystem::path(folder) / names.front()).string());
    if (status)
        *status = read;
    if (read == BrushSetStatus::Ok) {
        // Index 3, the fourth tip, is also the gallery's initial selection. For a shorter set
        // BuildCurrentDab returns false and builds nothing.
        m_nCurrentTip = 3;
        BuildCurrentDab();
    }
    return names;
}

BrushLibrary& TheBrushLibrary()
{
    static BrushLibrary library;
    return library;
}
