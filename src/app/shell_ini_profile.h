// The program's profile in an INI file through QSettings.
// PLACEHOLDER until the platform's QSettings profile lands.
#pragma once

#include <QSettings>

#include <memory>

#include "platform/profile.h"

class ShellIniProfile : public Profile {
public:
    // The user's settings file of the product (organisation) and title (application).
    ShellIniProfile(const QString& organisation, const QString& application);
    // A given file (tests).
    explicit ShellIniProfile(const QString& fileName);

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = std::string()) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool GetProfileBinary(const std::string& section, const std::string& entry,
                          std::vector<std::uint8_t>& data) override;
    bool WriteProfileBinary(const std::string& section, const std::string& entry,
                            const std::vector<std::uint8_t>& data) override;
    bool HasEntry(const std::string& section, const std::string& entry) override;
    void Sync() { m_settings->sync(); }

private:
    static QString Key(const std::string& section, const std::string& entry);
    std::unique_ptr<QSettings> m_settings;
};
