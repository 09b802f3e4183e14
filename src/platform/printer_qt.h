// The program's one printer: the page and printer the user set up with the
// printer set-up command are the ones every print and preview uses.
#pragma once

class QPrinter;

// Made on first use (the Qt application must exist); lives until
// ReleaseAppPrinter or the end of the process.
QPrinter& AppPrinter();
bool HasAppPrinter();
void ReleaseAppPrinter();
