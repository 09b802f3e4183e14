// The string table for widgets: the text of a string id as a QString.
#pragma once

#include <QString>

#include "platform/string_table.h"

QString LoadQString(UINT id);
