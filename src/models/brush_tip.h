// One tip of a brush set, the brush-set file (.pbr) and the pieces the
// current dab is built from: the blur, the curve and the coverage picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct BrushTip {
    std::int32_t nValueA = 20;
    std::int32_t nValueB = 100;
    double xAxis[2] = {0, 0};
    double yAxis[2] = {0, 0};
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::vector<BYTE> pCoverage; // nWidth * nHeight, row-major from the top
    BYTE bFromEditor = 0;
    double dSize = 1.0;
    double dHardness = 1.0;
    double dAngle = 1.0;
    double dRoundness = 1.0;

    // A tip as a file record gives it: axes (w/2, 0), (0, h/2), editor values 1.0.
    static BrushTip FromRecord(std::int32_t valueA, std::int32_t valueB, int width, int height,
                               std::vector<BYTE> coverage);
};

enum class BrushSetStatus {
    Ok,
    CannotOpen,
    Damaged, // shorter than its count and sizes promise, or a size of 0 or less
    CannotWrite,
};

// Reads a whole set. Every count and size is checked against the bytes left
// before anything is allocated; on any failure tips is left as it was.
BrushSetStatus ReadBrushSet(const std::string& path, std::vector<BrushTip>& tips);
BrushSetStatus ParseBrushSet(const std::vector<BYTE>& bytes, std::vector<BrushTip>& tips);
// Writes through a temporary file renamed over path, so a failure leaves the old file.
BrushSetStatus WriteBrushSet(const std::string& path, const std::vector<BrushTip>& tips);
std::vector<BYTE> SerializeBrushSet(const std::vector<BrushTip>& tips);
// The Korean message for a failed read or write of path (its bytes, or the
// name as shown).
std::string BrushSetErrorText(BrushSetStatus status, const std::string& path);

// The blur's kernel c[-L] .. c[L] (2L + 1 weights, c[0] = 255) for radius r > 0.
std::vector<int> BlurKernel(double radius);
// Separable integer Gaussian with clamped edges, in place; radius 0 does nothing.
void BlurMask(BYTE* mask, int width, int height, double radius);

// The brush curve at t (0..1) from a 256-entry table.
double EvaluateCurve(const int* curve, double t);
// map[i] = trunc(EvaluateCurve(i / 255) * 255).
void CurveByteMap(const int* curve, BYTE map[256]);

// Nearest-sample picture of a coverage array centred in a box x box grey
// picture (255 = white), full coverage black. Empty arrays leave it white.
std::vector<BYTE> CoveragePicture(const BYTE* coverage, int width, int height, int box);
