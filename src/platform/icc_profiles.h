// ICC colour profiles on this system, read through LittleCMS 2: which profiles
// the ICC folders hold, what each one describes, and whether two of them can
// be joined in a colour transform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IccProfileInfo {
    std::string path;
    std::string description;     // the profile's own name, else its file name
    std::uint32_t deviceClass = 0;   // ICC signature: 'mntr', 'prtr', 'scnr', 'spac' ...
    std::uint32_t colorSpace = 0;    // ICC signature: 'RGB ', 'CMYK', 'GRAY' ...
};

constexpr std::uint32_t kIccClassDisplay = 0x6D6E7472;   // 'mntr'
constexpr std::uint32_t kIccClassOutput = 0x70727472;    // 'prtr'
constexpr std::uint32_t kIccClassInput = 0x73636E72;     // 'scnr'
constexpr std::uint32_t kIccClassColorSpace = 0x73706163; // 'spac'

// Reads one profile. False when the file is not a usable profile (damaged,
// truncated, not ICC at all); error then holds a Korean message naming it.
bool ReadIccProfileInfo(const std::string& path, IccProfileInfo& info, std::string* error = nullptr);

// The usable profiles (*.icc, *.icm) in folders and their subfolders, each
// file once, sorted by description; damaged files are left out.
std::vector<IccProfileInfo> ListIccProfiles(const std::vector<std::string>& folders);

// Where this system keeps ICC profiles: <data dir>/color/icc for every XDG
// data folder, the user's ~/.local/share/icc and ~/.color/icc.
std::vector<std::string> SystemIccFolders();

// Whether a colour transform from source to destination can be built (an
// empty path stands for sRGB). False with a Korean message otherwise.
bool CheckIccTransform(const std::string& source, const std::string& destination, std::string* error = nullptr);
