#include "platform/string_table_qt.h"

// Decodes the text as UTF-8; an unknown id gives an empty QString.
QString LoadQString(UINT id) { return QString::fromStdString(LoadStringRes(id)); }
