// The application profile: settings by section and entry, as the classic
// profile functions read and write them. The program runs on an INI file
// through QSettings (profile_qt.h); tests use MemoryProfile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Profile {
public:
    virtual ~Profile() = default;
    // A missing or non-numeric entry gives the default.
    virtual int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) = 0;
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue = std::string()) = 0;
    virtual bool WriteProfileInt(const std::string& section, const std::string& entry, int value) = 0;
    virtual bool WriteProfileString(const std::string& section, const std::string& entry,
                                    const std::string& value) = 0;
    // Binary entries; false when missing.
    virtual bool GetProfileBinary(const std::string& section, const std::string& entry,
                                  std::vector<std::uint8_t>& data) = 0;
    virtual bool WriteProfileBinary(const std::string& section, const std::string& entry,
                                    const std::vector<std::uint8_t>& data) = 0;
    virtual bool HasEntry(const std::string& section, const std::string& entry) = 0;
};

// Profile held in memory; integers are stored as their decimal text, as in an INI file.
class MemoryProfile : public Profile {
public:
    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = std::string()) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    bool WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value) override;
    bool GetProfileBinary(const std::string& section, const std::string& entry,
                          std::vector<std::uint8_t>& data) override;
    bool WriteProfileBinary(const std::string& section, const std::string& entry,
                            const std::vector<std::uint8_t>& data) override;
    bool HasEntry(const std::string& section, const std::string& entry) override;

    std::map<std::pair<std::string, std::string>, std::string> values;
    std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> binaries;
};

// Parses the integer an INI entry holds: optional blanks, optional sign, digits.
// Anything else, or a value outside int, gives the default.
int ParseProfileInt(const std::string& text, int defaultValue);

// The profile of the running program (not owned). Until one is installed a
// process-wide MemoryProfile serves.
Profile& AppProfile();
void SetAppProfile(Profile* profile);
