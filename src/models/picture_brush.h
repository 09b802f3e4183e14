// Picture brushes: small, possibly animated, colour pictures with their own
// coverage masks, read from the files of "BrushPicture", and the chosen
// picture scaled to the brush size that the photo brush stamps.
//
// File (little-endian): frames F, width W, height H, a reserved 32-bit
// value, then per frame W x H mask bytes followed by W x H colour pixels
// (R, G, B). There is no magic number, so a file is only taken when its
// length is exactly what its header announces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct PictureBrush {
    int nFrames = 0;
    int nWidth = 0;
    int nHeight = 0;
    std::uint32_t nReserved = 0;
    std::vector<std::vector<BYTE>> ppMask;  // W x H per frame
    std::vector<std::vector<BYTE>> ppColor; // W x H x 3 per frame (R, G, B)
    double xAxis[2] = {0, 0};               // (W / 2, 0)
    double yAxis[2] = {0, 0};               // (0, H / 2)
};

// Reads a picture-brush file held in memory; false (out unchanged) when the
// header is not positive or the length is not what the header announces.
bool ParsePictureBrush(const BYTE* data, std::size_t size, PictureBrush& out);
bool ReadPictureBrush(const std::string& path, PictureBrush& out);
std::vector<BYTE> SerializePictureBrush(const PictureBrush& picture);
// Written to a temporary file and renamed; false when that fails.
bool WritePictureBrush(const std::string& path, const PictureBrush& picture);

// Every readable picture of folder, in file-name order; other entries are skipped.
std::vector<PictureBrush> LoadPictureFolder(const std::string& folder);

// The grid's 30 x 30 thumbnail (R, G, B rows, white ground) of frame 0,
// subsampled by s = max(ceil(W / 30), ceil(H / 30)) and centred.
std::vector<BYTE> MakePictureThumbnail(const PictureBrush& picture);

// The frames scaled to S x S, as the photo brush reads them.
struct ScaledPicture {
    int nSize = 0;
    int nFrames = 0;
    std::vector<std::vector<BYTE>> ppMask;  // S x S per frame
    std::vector<std::vector<BYTE>> ppColor; // S x S x 3 per frame
    double xAxis[2] = {0, 0};               // the unscaled picture's axes
    double yAxis[2] = {0, 0};
};

// Scales by f = W / S on both axes (the picture taken as a square of side
// W). Rows beyond the picture's height, in a picture wider than tall, are
// transparent.
std::shared_ptr<const ScaledPicture> RescalePicture(const PictureBrush& picture, int size);

// The size edit: the signed integer at the start of text (leading blanks
// skipped, 0 without digits) held to 10..200; and its "%4d %" form.
int ParsePictureSize(const std::string& text);
std::string FormatPictureSize(int size);

constexpr int kPictureSizeMin = 10, kPictureSizeMax = 200, kPictureSizeDefault = 100;

// What the picture-brush page keeps and the photo brush reads.
class PictureBrushState {
public:
    // Makes a deep copy of picture the current one and restarts the frames at 0.
    // The scaled frames follow at the next Rescale.
    void Choose(int index, const PictureBrush& picture);
    void Rescale();
    // Drops the picture (no picture chosen).
    void Reset();
    // A picture is chosen and scaled, with at least one frame.
    bool HasPicture() const { return m_pScaled && m_pScaled->nFrames > 0 && m_pScaled->nSize > 0; }
    std::shared_ptr<const ScaledPicture> Scaled() const { return m_pScaled; }

    int m_nCurrentPicture = -1;
    int m_nBrushSize = kPictureSizeDefault;
    PictureBrush m_brush;

private:
    std::shared_ptr<const ScaledPicture> m_pScaled;
};

// The one the program uses lives in the application state (image/app_state).
PictureBrushState& ThePictureBrush();

// The photo brush's running frame counter (0 when a picture is chosen) is
// g_nPictureFrame() in the application state.
