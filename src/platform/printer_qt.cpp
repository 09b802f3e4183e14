/*
 * Keeps one lazily built QPrinter in a static slot; ReleaseAppPrinter invalidates references
 * handed out earlier, and the next AppPrinter call builds a fresh one.
 */
#include "platform/printer_qt.h"

#include <QPrinter>

#include <memory>

namespace {
std::unique_ptr<QPrinter>& Slot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
} // namespace

QPrinter& AppPrinter()
{
    if (!Slot())
        Slot() = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *Slot();
}

bool HasAppPrinter() { return Slot() != nullptr; }

void ReleaseAppPrinter() { Slot().reset(); }
