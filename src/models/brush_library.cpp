/*
 * Turns a tip into the dab the tools paint with. BuildCurrentDab has BlurredTipMask pad and blur
 * the tip's coverage, sends each byte through the brush curve and hands the result to SetDab.
 * StartUp runs the whole chain for the first set in a folder. Changing the tip index, blur or
 * curve has no effect on the dab until BuildCurrentDab runs again.
 */
#include "models/brush_library.h"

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

std::shared_ptr<std::vector<BYTE>> BlurredTipMask(const BrushTip& tip, int blur, int extra, int* width, int* height)
{
    // On this return width and height are left unwritten.
    if (tip.nWidth <= 0 || tip.nHeight <= 0 ||
        tip.pCoverage.size() < std::size_t(tip.nWidth) * std::size_t(tip.nHeight))
        return nullptr;
    const int b = std::clamp(blur, 0, 10);
    // A 10 x 6 tip with blur 3 and extra 1 gives a 17 x 13 mask, with the tip's first byte at row
    // 3, column 3.
    const int w = tip.nWidth + 2 * b + extra, h = tip.nHeight + 2 * b + extra;
    auto mask = std::make_shared<std::vector<BYTE>>(std::size_t(w) * std::size_t(h), BYTE(0));
    for (int y = 0; y < tip.nHeight; ++y)
        std::memcpy(mask->data() + std::size_t(y + b) * std::size_t(w) + std::size_t(b),
                    tip.pCoverage.data() + std::size_t(y) * std::size_t(tip.nWidth), std::size_t(tip.nWidth));
    BlurMask(mask->data(), w, h, b);
    *width = w;
    *height = h;
    return mask;
}

void BrushLibrary::SetDab(std::shared_ptr<const std::vector<BYTE>> mask, int width, int height, const BrushTip& from)
{
    m_nDabWidth = width;
    m_nDabHeight = height;
    std::copy(from.xAxis, from.xAxis + 2, m_xAxis);
    std::copy(from.yAxis, from.yAxis + 2, m_yAxis);
    m_dDabValueA = from.nValueA;
    m_pDabMask = std::move(mask);
}

bool BrushLibrary::BuildCurrentDab()
{
    if (m_nCurrentTip < 0 || m_nCurrentTip >= int(m_listTips.size()))
        return false;
    const BrushTip& tip = m_listTips[std::size_t(m_nCurrentTip)];
    int w = 0, h = 0;
    auto mask = BlurredTipMask(tip, m_nBlur, 0, &w, &h);
    if (!mask)
        return false;
    BYTE map[256];
    CurveByteMap(m_pBrushCurve, map);
    // The curve comes after the blur, so the softened edge values are mapped too.
    for (BYTE& v : *mask)
        v = map[v];
    SetDab(std::move(mask), w, h, tip);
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
        // The extension is matched in any case, and the unsigned char parameter keeps std::tolower
        // from getting a negative value.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (ext == ".pbr")
            names.push_back(entry.path().filename().string());
    }
    // The order is by character code, so "Zeta.pbr" comes before "alpha.pbr". It decides which set
    // StartUp loads.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> BrushLibrary::StartUp(const std::string& folder, BrushSetStatus* status)
{
    std::vector<std::string> names = ListBrushSets(folder);
    // With no sets found, status is not written.
    if (names.empty())
        return names;
    const BrushSetStatus read = LoadBrushSet((std::filesystem::path(folder) / names.front()).string());
    if (status)
        *status = read;
    if (read == BrushSetStatus::Ok) {
        // Index 3 is the fourth tip. In a shorter set BuildCurrentDab returns false, which is
        // ignored here, and the dab stays as it was.
        m_nCurrentTip = 3;
        BuildCurrentDab();
    }
    return names;
}
