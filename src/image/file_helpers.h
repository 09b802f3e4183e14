// Small file helpers shared by the image load, the view's file drop and the
// clipboard.
#pragma once

#include "platform/file_name.h" // GetFileExtension
