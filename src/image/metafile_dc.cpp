#include "image/metafile_dc.h"
