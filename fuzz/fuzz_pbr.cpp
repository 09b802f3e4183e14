// Brush-set files, and the dab built from the first tip of a set.
#include "models/brush_library.h"
#include "models/brush_tip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrushLibrary lib;
    const std::vector<BYTE> bytes(data, data + size);
    if (ParseBrushSet(bytes, lib.m_listTips) != BrushSetStatus::Ok || lib.m_listTips.empty())
        return 0;
    // Small tips only: a large one is valid but slow to blur.
    const BrushTip& tip = lib.m_listTips.front();
    if (std::int64_t(tip.nWidth) * tip.nHeight > 4096)
        return 0;
    lib.m_nBlur = size > 4 ? data[4] % 11 : 0;
    lib.BuildCurrentDab();
    return 0;
}
