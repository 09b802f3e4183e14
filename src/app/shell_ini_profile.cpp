/*
 * Keeps profile entries in a QSettings INI store, with section and entry joined into one key.
 * Numbers and strings are both stored as text, binary data as a byte array. Reads tell a missing
 * entry from an empty one. Writes change the store in memory first, and QSettings brings them to
 * disk later or when Sync is called.
 */
#include "app/shell_ini_profile.h"

ShellIniProfile::ShellIniProfile(const QString& organisation, const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation, application))
{
}

ShellIniProfile::ShellIniProfile(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

QString ShellIniProfile::Key(const std::string& section, const std::string& entry)
{
    // QSettings splits groups at the slash: "View" and "Zoom" give "View/Zoom", the key Zoom under
    // [View]. Each access must build its key here to find what another wrote.
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

int ShellIniProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    // Goes through text because an INI file holds no number type; ParseProfileInt also gets the
    // default for text it can't use.
    return ParseProfileInt(v.toString().toStdString(), defaultValue);
}

std::string ShellIniProfile::GetProfileString(const std::string& section, const std::string& entry,
                                              const std::string& defaultValue)
{
    const QVariant v = m_settings->value(Key(section, entry));
    // An entry stored as an empty string is valid and comes back empty, not as the default.
    return v.isValid() ? v.toString().toStdString() : defaultValue;
}

bool ShellIniProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    m_settings->setValue(Key(section, entry), QString::number(value));
    // The status belongs to the whole QSettings object, not to this value alone, and an error in a
    // delayed write to disk shows only after that write.
    return m_settings->status() == QSettings::NoError;
}

bool ShellIniProfile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    m_settings->setValue(Key(section, entry), QString::fromStdString(value));
    return m_settings->status() == QSettings::NoError;
}

bool ShellIniProfile::GetProfileBinary(const std::string& section, const std::string& entry,
                                       std::vector<std::uint8_t>& data)
{
    const QVariant v = m_settings->value(Key(section, entry));
    // A missing entry leaves the caller's data as it was; a found one replaces all of it.
    if (!v.isValid())
        return false;
    const QByteArray a = v.toByteArray();
    data.assign(a.begin(), a.end());
    return true;
}

bool ShellIniProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                         const std::vector<std::uint8_t>& data)
{
    // This QByteArray constructor copies the bytes, so the stored value doesn't depend on the
    // caller's vector.
    m_settings->setValue(Key(section, entry),
                         QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    return m_settings->status() == QSettings::NoError;
}

bool ShellIniProfile::HasEntry(const std::string& section, const std::string& entry)
{
    return m_settings->contains(Key(section, entry));
}
