// How the document reads, makes and writes its image.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class Bitmap;
class CPaintImage;

// Loads a file into the image; shows its own Korean message on failure. The
// decode runs off the user-interface thread; a slow one shows a progress
// window whose Cancel ends the open (false, and no message).
bool DocLoadImage(CPaintImage& image, const std::string& path);
// How long an open waits before it shows its progress window; returns the
// delay before. (Tests that refuse memory keep the window out of their walk.)
std::chrono::milliseconds DocSetProgressDelay(std::chrono::milliseconds delay);
// Waits until no decode runs: at the program's end, for the workers of
// cancelled opens and previews still winding down. False when the ceiling
// passed first.
bool DocWaitForDecodes(std::chrono::milliseconds ceiling);
// Sets the cancel flag of every decode running and of any started after (at
// the program's end: nobody will see their pictures).
void DocCancelDecodes();
// Runs work on a thread of its own, named name in the system's thread list
// (15 characters at most), counted among the decodes DocWaitForDecodes
// waits for; cancel (may be null) is the flag its work watches, which
// DocCancelDecodes sets. False when no thread could be started (work has
// not run).
bool DocStartDecodeThread(const char* name, std::function<void()> work,
                          std::shared_ptr<std::atomic<bool>> cancel = nullptr);
// A new image of the given size; background 0 white, 1 black, 2 the current
// background colour; kind as the New Image dialog codes it.
bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind);
// Writes bitmap to path in the format of the save table (format code, bits
// per pixel, quality factor). Returns 0 or more on success, a negative error code otherwise.
int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality);
