// Where a test program writes its files: one folder for the run, removed
// when the program ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace scratch {

inline std::filesystem::path Folder()
{
    struct Dir {
        std::filesystem::path path;
        ~Dir()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir{[] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("paint-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }()};
    return dir.path;
}

// The same in memory (/dev/shm) where the system has it, for thousands of
// folders: on a busy disk removing 5,000 empty ones took 13 s.
inline std::filesystem::path MemoryFolder()
{
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        if (!std::filesystem::is_directory("/dev/shm", ec))
            return Folder();
        struct Dir {
            std::filesystem::path path;
            ~Dir()
            {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        };
        static const Dir shm{std::filesystem::path("/dev/shm") / ("paint-test-" + std::to_string(::getpid()))};
        std::filesystem::create_directories(shm.path, ec);
        return ec ? Folder() : shm.path;
    }();
    return dir;
}

// A file of that name in the folder.
inline std::string Path(const std::string& name) { return (Folder() / name).string(); }

} // namespace scratch
