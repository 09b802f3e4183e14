// Shared pieces of the benchmarks: a 12-megapixel test picture and a way to
// time ImageMagick's command line on the same picture for comparison.
#pragma once

#include <string>

#include "platform/bitmap.h"

class CPaintImage;

// A 4000 x 3000 24-bit picture with gradients and noise, the same every run.
const Bitmap& BenchPhoto();

// Gives image the benchmark photo as its displayed and base bitmaps.
void PutBenchPhoto(CPaintImage& image);

// Runs an ImageMagick command (convert-im6.q16 ARGS) on the benchmark photo
// written as PPM, and returns its wall time in seconds, or a negative value
// when the tool is missing. "IN" and "OUT" in args are replaced by file names.
double TimeImageMagick(const std::string& args);

// The same for libvips' command line (vips ARGS), e.g. "gaussblur IN OUT.v 1.8".
double TimeVipsCommand(const std::string& args);
