// Holder of a placeable-metafile header, from which metafiles are sized.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

class CEnhMetaFileDC {
public:
    static constexpr std::uint32_t kPlaceableMagic = 0x9AC6CDD7u;
    static constexpr int kHeaderSize = 22;

    CEnhMetaFileDC() = default;
    virtual ~CEnhMetaFileDC() = default;

    // Reads the 22-byte placeable header of path (UTF-8). FALSE when the file
    // cannot be opened or is too short; a file without the magic number gives
    // TRUE with all three values 0. Callers treat any 0 among them as "not a
    // usable metafile". A box whose right is left of its left is reported as
    // a negative width (the same for the height).
    BOOL ReadHeader(const std::string& path);

    // The file of the last ReadHeader could not be opened or read, as
    // against a file that is there but no usable metafile.
    bool m_bFileError = false;

    int m_nBoxWidth = 0;
    int m_nBoxHeight = 0;
    int m_nUnitsPerInch = 0;
    std::uint8_t m_header[24] = {};
};
