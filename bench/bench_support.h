// Shared pieces of the benchmarks: a 12-megapixel test picture and ways to
// time ImageMagick's and libvips' command lines on the same picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/paint_image.h"
#include "platform/bitmap.h"

// A 4000 x 3000 24-bit picture with gradients and noise, the same every run.
const Bitmap& BenchPhoto();
// The same kind of picture at another size (kept for the whole run).
const Bitmap& BenchPhotoOfSize(int width, int height);

// A 4000 x 3000 picture as a camera gives one: sensor noise over smooth
// light and shade (a plasma), so its JPEG costs what a photo's does (about
// 6.5 MB at quality 92). The same every run.
const Bitmap& CameraPhoto();

// Writes b (BGR rows) as a binary PPM file at path.
void WritePpm(const Bitmap& b, const std::string& path);

// Gives image the benchmark photo as its displayed and base bitmaps.
void PutBenchPhoto(CPaintImage& image);

// The photo as an image plus the preview and source bitmaps a filter
// dialog keeps, made once for the whole run.
struct PreviewPhoto {
    CPaintImage image;
    Bitmap preview;
    Bitmap source;
    PreviewPhoto()
    {
        PutBenchPhoto(image);
        preview.Copy(BenchPhoto());
        source.Copy(BenchPhoto());
    }
};
PreviewPhoto& SharedPreviewPhoto();

// Runs an ImageMagick command (convert-im6.q16 ARGS) on the benchmark photo
// written as PPM, and returns its wall time in seconds, or a negative value
// when the tool is missing. "IN" and "OUT" in args are replaced by file names.
double TimeImageMagick(const std::string& args);

// The same for libvips' command line (vips ARGS), e.g. "gaussblur IN OUT.v 1.8".
double TimeVipsCommand(const std::string& args);

namespace benchmark {
class State;
}

// Runs the benchmarks the arguments choose (Google Benchmark's own flags);
// main's return value.
int RunBenchmarks(int argc, char** argv);

// The peers' own time for one operation on the photo of the given size, in
// milliseconds without their file reading and writing: the median of a few
// runs of the command minus the median of a plain copy. "IN" and "OUT" in the
// arguments are replaced by file names (a .v file for vips, PPM for
// ImageMagick). Negative when the tool is missing or the command fails.
// nThreads 1 runs vips on one thread.
double VipsMs(const std::string& args, int width = 4000, int height = 3000, int nThreads = 0);
double ImageMagickMs(const std::string& args, int width = 4000, int height = 3000);

// The same on a picture of the benchmark's own, written once under name.
double VipsMsOn(const Bitmap& picture, const std::string& name, const std::string& args, int nThreads = 0);
double ImageMagickMsOn(const Bitmap& picture, const std::string& name, const std::string& args);

// Puts the peers' figures beside ours as the counters vips_ms and
// imagemagick_ms (an empty argument string leaves that counter out).
void AddPeerCounters(benchmark::State& state, const std::string& vipsArgs, const std::string& imArgs,
                     int width = 4000, int height = 3000, int nThreads = 0);

// Writes a vips matrix file (text as vips reads it) once and returns its path.
std::string VipsMask(const std::string& name, const std::string& text);

// One filter of ours on the photo of a size (run in apply mode without a
// selection, as the menu does), registered with its peers' nearest commands.
using BenchFilter = std::function<void(CPaintImage&, Bitmap*, int, int)>;
struct FilterRow {
    std::string name;
    BenchFilter ours;
    std::string vips; // empty: vips has nothing near
    std::string im;
};
// Registers the row at width x height on nThreads threads (0: all), timed
// in wall and process CPU time, beside the peers (ImageMagick on all cores only).
void AddFilterRow(const FilterRow& row, int width = 4000, int height = 3000, int nThreads = 0);

// What a child process used, from its start to its end.
struct ChildUse {
    bool ok = false;      // it ran and exited 0
    double seconds = 0;   // wall time
    double cpuMs = 0;     // CPU of all its threads, user and system
    double peakMb = 0;    // peak resident memory
};
// Runs args (the program first, looked up on PATH; extraEnv added to the
// environment) to its end in a fresh process, its standard output written
// to outPath (dropped when empty) and its errors dropped.
ChildUse RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                  const std::string& outPath = {});

// The same: its peak resident megabytes, negative when it fails; seconds
// (when given) gets its wall time. A child's peak counts its parent's pages
// as it starts, so a benchmark that measures one keeps its own memory small.
double ChildPeakMb(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                   double* seconds = nullptr);

// A child's work: open a picture into the image object as the editor does
// (0 when it opened).
int OpenIntoImage(const char* path);
