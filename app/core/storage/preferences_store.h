#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/errors/app_exception.h"
#include "core/utils/clock.h"

// The preferences file exists and cannot be read (a folder in its place, no right to read
// it): "Exception: Could not read preferences: <reason>", with the file's path.
class PreferencesUnreadableError : public PlainException {
public:
    PreferencesUnreadableError(QString filePath, const QString& reason);
    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
};

// The app's typed key-value preferences, kept in one JSON file. Thread-safe: the sale
// engine reads it on the database worker while screens write it on the main thread.
// Nothing is read until the first call; every change is written at once and atomically
// (a crash mid-write leaves the old file), and a change whose write fails raises and is
// not kept in memory either. A file that cannot be read reads as empty; before the next write
// replaces it, it is renamed "<file>.unreadable-<UTC time stamp>" and the crash log says so.
// A file larger than any this store writes (kMaxFileBytes) counts as damaged the same way,
// without being read: it is renamed at once, and the store starts from defaults. A file that
// exists and cannot be opened raises PreferencesUnreadableError on every call.
//
//   auto prefs = container.read(preferencesStoreProvider);
//   prefs->setString("tallymar_numbering_device_" + businessId, deviceId);
//   std::optional<bool> restored = prefs->getBool(key);   // none when missing or not a bool
class PreferencesStore {
public:
    // The preferences are a few dozen short keys, a few kilobytes; a file of more than this
    // was not written by the store.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // The clock stamps the name of an unreadable file kept aside.
    explicit PreferencesStore(QString filePath, std::shared_ptr<Clock> clock = Clock::system());

    // "preferences.json" in the application support folder.
    static QString defaultFilePath();

    const QString& filePath() const { return filePath_; }
    // The name a damaged or oversized file was kept under by this instance, once it was; empty
    // before. For the start's one notice that the preferences began anew.
    QString keptAsideFile() const;

    std::optional<bool> getBool(const QString& key) const;
    std::optional<int64_t> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    bool containsKey(const QString& key) const;
    QStringList keys() const;

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, int64_t value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    // True when the key was present.
    bool remove(const QString& key);
    void clear();

private:
    QJsonValue lookup(const QString& key) const;
    void store(const QString& key, const QJsonValue& value);
    void ensureLoaded() const;
    void save(const QJsonObject& values) const;
    // Renames a file that could not be read to a time-stamped name beside it, and logs it.
    void keepUnreadableFile(const QString& why) const;

    QString filePath_;
    std::shared_ptr<Clock> clock_;
    mutable QMutex mutex_;
    mutable bool loaded_ = false;
    mutable QJsonObject values_;
    // The file on disk could not be read: it is never replaced without keeping a copy.
    mutable bool unreadableFile_ = false;
    mutable QString keptAside_;
};
