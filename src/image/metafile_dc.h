// Holder of a placeable-metafile header, from which metafiles are sized.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

class CEnhMetaFileDC {
public:
    CEnhMetaFileDC() = default;
    virtual ~CEnhMetaFileDC() = default;

    // Reads the 22-byte placeable header of path. FALSE when the file cannot be
    // read or is too short; a file without the magic number gives TRUE and zeros.
    BOOL ReadHeader(const std::string& path);

    int m_nBoxWidth = 0;
    int m_nBoxHeight = 0;
    int m_nUnitsPerInch = 0;
    std::uint8_t m_header[24] = {};
};
