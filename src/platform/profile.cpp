/*
 * Reads and writes section/key values through one QSettings object over an INI file. The accessors
 * reach it by Settings(), which works out the path on first use and keeps the object, so a later
 * change of XDG_CONFIG_HOME counts only after ResetProfileForTests(). Writes go into that object
 * and may stay in memory until QSettings syncs or FlushProfile() is called.
 */
#include "platform/profile.h"

#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {

// The one owner of the settings object, apart from Settings() so that a reset can look at it
// without creating it.
std::unique_ptr<QSettings>& Instance()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

QSettings& Settings()
{
    auto& s = Instance();
    if (!s) {
        // Resolved here rather than through QCoreApplication names, so batch runs
        // without an application object use the same file.
        QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (dir.isEmpty())
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QString path = dir + "/" + profile::kOrganization + "/" + profile::kApplication + ".ini";
        s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *s;
}

QString Key(const QString& section, const QString& key) { return section + "/" + key; }

}  // namespace

int GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    QVariant v = Settings().value(Key(section, key));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Values come back as strings; accept what a 32-bit registry DWORD would hold.
    qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return defaultValue;
    // Keeps the low 32 bits: a stored 4294967295 reads back as -1, and so does a stored -1.
    return int(std::uint32_t(n));
}

QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue)
{
    QVariant v = Settings().value(Key(section, key));
    if (!v.isValid())
        return defaultValue;
    return v.toString();
}

bool WriteProfileInt(const QString& section, const QString& key, int value)
{
    Settings().setValue(Key(section, key), value);
    return Settings().status() == QSettings::NoError;
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    Settings().setValue(Key(section, key), value);
    return Settings().status() == QSettings::NoError;
}

QByteArray GetProfileBinary(const QString& section, const QString& key)
{
    return Settings().value(Key(section, key)).toByteArray();
}

bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value)
{
    Settings().setValue(Key(section, key), value);
    return Settings().status() == QSettings::NoError;
}

QString ProfileFilePath() { return Settings().fileName(); }

void FlushProfile() { Settings().sync(); }

void ResetProfileForTests()
{
    // Settings() here would create an object, and resolve its path, only to drop it again.
    if (Instance())
        Instance()->sync();
    Instance().reset();
}
