#include "view/tool_cursors.h"

#include <map>

#include "platform/art_qt.h"

namespace {

struct CursorInfo {
    int id;
    int hotX, hotY;
    Qt::CursorShape fallback;
};

// Hot spots of the 32 x 32 cursor art, and what stands in while art is missing.
const CursorInfo kCursors[] = {
    {147, 4, 27, Qt::CrossCursor},     // pencil
    {150, 9, 29, Qt::CrossCursor},     // eraser
    {151, 4, 27, Qt::CrossCursor},     // airbrush
    {152, 15, 15, Qt::CrossCursor},    // stamp, stroke under way
    {153, 15, 15, Qt::CrossCursor},    // rectangle selection
    {154, 15, 15, Qt::CrossCursor},    // ellipse selection
    {155, 4, 27, Qt::CrossCursor},     // lasso
    {156, 15, 15, Qt::CrossCursor},    // polygon
    {157, 5, 5, Qt::CrossCursor},      // magic wand
    {158, 2, 2, Qt::SizeAllCursor},    // move
    {160, 20, 27, Qt::CrossCursor},     // paint bucket
    {161, 15, 15, Qt::CrossCursor},    // effect brushes
    {159, 15, 15, Qt::CrossCursor},
    {162, 15, 15, Qt::CrossCursor},    // crop
    {163, 15, 15, Qt::CrossCursor},
    {176, 15, 15, Qt::CrossCursor},
    {246, 16, 16, Qt::IBeamCursor},    // text
    {334, 15, 15, Qt::ClosedHandCursor}, // hand while dragging
    {338, 4, 27, Qt::CrossCursor},     // smudge
    {341, 8, 25, Qt::CrossCursor},     // lighten
    {342, 8, 25, Qt::CrossCursor},     // darken
    {343, 10, 20, Qt::CrossCursor},     // sharpen
    {344, 11, 23, Qt::CrossCursor},     // blur
    {387, 4, 27, Qt::CrossCursor},     // brush
    {390, 4, 27, Qt::CrossCursor},     // photo brush
    {392, 15, 15, Qt::CrossCursor},    // stamp
    {818, 12, 12, Qt::CrossCursor},    // zoom
    {901, 2, 29, Qt::CrossCursor},     // eyedropper, pressed
    {902, 2, 29, Qt::CrossCursor},     // eyedropper
    {904, 15, 15, Qt::OpenHandCursor}, // hand
    {906, 15, 15, Qt::CrossCursor},    // gradient
    {15024, 2, 2, Qt::SizeAllCursor},  // over a selected pixel
    {15001, 6, 6, Qt::CrossCursor},    // ruler corner box pressed
    {15023, 7, 8, Qt::SplitVCursor},   // guide dragged from the top ruler
    {15015, 8, 7, Qt::SplitHCursor},   // guide dragged from the left ruler
};

} // namespace

QCursor ToolCursor(int id)
{
    static std::map<int, QCursor> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    const CursorInfo* info = nullptr;
    for (const CursorInfo& c : kCursors)
        if (c.id == id)
            info = &c;
    const QCursor cursor = info ? LoadArtCursor(UINT(id), info->hotX, info->hotY, info->fallback)
                                : LoadArtCursor(UINT(id), -1, -1, Qt::ArrowCursor);
    cache.emplace(id, cursor);
    return cursor;
}
