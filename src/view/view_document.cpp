#include "view/view_document.h"

// The base's signal and meta-object.
#include "moc_view_document.cpp"
