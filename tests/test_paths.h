// Folders and files of this build and checkout that the tests use. Each is
// said once, in tests/CMakeLists.txt, which writes them into a small source of
// the build's own: a test source's compile holds no folder name, so a clone in
// another folder finds its test programs in the compiler cache.
#pragma once

namespace testpaths {

extern const char kTestDataDir[];   // tests/data of the checkout
extern const char kSourceDir[];     // the checkout
extern const char kBuildDir[];      // the build folder: the program and its data folders
extern const char kPaintBinary[];   // the editor
// SANE backend whose device search hangs, found through LD_LIBRARY_PATH.
extern const char kSaneBackendDir[];
// Libraries the tests preload into the real program.
extern const char kRefuseWorkersLib[];
extern const char kSlowReadsLib[];
extern const char kSlowWritesLib[];
extern const char kNoThreadsLib[];
extern const char kUnmappableLib[];

} // namespace testpaths
