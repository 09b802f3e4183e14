// Cursors of the tools by resource id, made once and kept.
#pragma once

#include <QCursor>

// The cursor of id: the authored art under :/art/cursor/<id>.svg with its
// hot spot, or a system shape of the same sense while that art is missing.
QCursor ToolCursor(int id);
