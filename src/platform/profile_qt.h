// The application profile over QSettings in INI format. The program's file
// is <config>/<IDS_APP_NAME>/<IDS_WINDOW_TITLE>.ini; tests give a file of their own.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/profile.h"

// A binary entry of a profile as Qt's byte array (window and bar state) and back.
inline QByteArray ToQByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
inline std::vector<std::uint8_t> ToByteVector(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

class QSettingsProfile : public Profile {
public:
    // The user's profile: organisation = product name, application = title.
    QSettingsProfile();
    // A profile kept in the INI file at path (tests, portable setups).
    explicit QSettingsProfile(const QString& iniPath);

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

    // Writes pending changes to disk (QSettings writes a temporary file and
    // renames it); false when the file could not be written.
    bool Sync();
    // For the shell's window and bar state (QMainWindow::saveState blobs).
    QSettings& Settings() { return *m_settings; }

    static QString OrganizationName(); // IDS_APP_NAME
    static QString ApplicationName();  // IDS_WINDOW_TITLE

private:
    static QString Key(const std::string& section, const std::string& entry);
    std::unique_ptr<QSettings> m_settings;
};

// Creates the program's profile (once) and makes it AppProfile(). Its file
// follows XDG_CONFIG_HOME, so a test that runs the program can point it at a
// folder of its own.
QSettingsProfile& InstallAppProfile();
