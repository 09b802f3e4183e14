/*
 * Stores profile entries in an INI file through QSettings, with Key building the "section/entry"
 * name that each read and write uses. Text and integer reads go through AsText, which undoes the
 * splitting of values at commas, and integers are then judged by ParseProfileInt, so they follow
 * the same rules as in MemoryProfile. Writes change the QSettings object first; Sync forces them
 * out to the file.
 */
#include "platform/profile_qt.h"

#include <QByteArray>
#include <QStringList>

#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

QString QSettingsProfile::OrganizationName() { return LoadQString(IDS_APP_NAME); }
QString QSettingsProfile::ApplicationName() { return LoadQString(IDS_WINDOW_TITLE); }

// Both names come from the string table and decide the file's path, so changing either string
// makes the program open a different file and leaves the earlier settings behind.
QSettingsProfile::QSettingsProfile()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, OrganizationName(),
                                             ApplicationName()))
{
}

QSettingsProfile::QSettingsProfile(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

QString QSettingsProfile::Key(const std::string& section, const std::string& entry)
{
    // A '/' would open a sub-group; the profile's names never hold one, but
    // keep a stray one from reaching into another section.
    QString s = QString::fromStdString(section);
    QString e = QString::fromStdString(entry);
    // The replacement is not reversible: entries "a/b" and "a_b" of one section share a single
    // key.
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    e.replace(QLatin1Char('/'), QLatin1Char('_'));
    return s + QLatin1Char('/') + e;
}

namespace {
// QSettings reads an INI value with commas as a list; give it back as text.
QString AsText(const QVariant& v)
{
    // The original spacing is not kept: an unquoted 1,2 in the file arrives as a list of two and
    // is returned as "1, 2".
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}
} // namespace

int QSettingsProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const QVariant v = m_settings->value(Key(section, entry));
    // An invalid variant means the key is missing. An entry that exists but holds no integer gets
    // the default from ParseProfileInt instead.
    if (!v.isValid())
        return defaultValue;
    return ParseProfileInt(AsText(v).toStdString(), defaultValue);
}

std::string QSettingsProfile::GetProfileString(const std::string& section, const std::string& entry,
                                               const std::string& defaultValue)
{
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    return AsText(v).toStdString();
}

bool QSettingsProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    m_settings->setValue(Key(section, entry), value);
    // The status belongs to the whole QSettings object, so false can stem from an earlier error,
    // and true does not yet mean that the value is on disk.
    return m_settings->status() == QSettings::NoError;
}

bool QSettingsProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                          const std::string& value)
{
    m_settings->setValue(Key(section, entry), QString::fromStdString(value));
    return m_settings->status() == QSettings::NoError;
}

bool QSettingsProfile::GetProfileBinary(const std::string& section, const std::string& entry,
                                        std::vector<std::uint8_t>& data)
{
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return false;
    data = ToByteVector(v.toByteArray());
    return true;
}

bool QSettingsProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                          const std::vector<std::uint8_t>& data)
{
    m_settings->setValue(Key(section, entry), ToQByteArray(data));
    return m_settings->status() == QSettings::NoError;
}

bool QSettingsProfile::HasEntry(const std::string& section, const std::string& entry)
{
    return m_settings->contains(Key(section, entry));
}

bool QSettingsProfile::Sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QSettingsProfile& InstallAppProfile()
{
    // Being static, the profile outlives this call, as the unowned pointer kept by SetAppProfile
    // requires. Calling again reinstalls the same object.
    static QSettingsProfile profile;
    SetAppProfile(&profile);
    return profile;
}
