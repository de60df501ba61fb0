/*
 * Keeps typed preferences as one JSON object in memory and writes the whole object to disk on
 * every change. The first access loads the file under the mutex, and later calls work on that
 * copy. Typed getters go through a shared lookup, setters check their range and go through a
 * shared store step, and both hold the lock. A change is built on a copy, saved, and only then
 * becomes the current state, so memory never runs ahead of the disk. A file that was damaged or
 * too large is flagged on load and moved aside before anything replaces it.
 */
#include "core/storage/preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>

#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"

namespace {
// JSON numbers are doubles: integers beyond 2^53 would come back changed.
constexpr int64_t kExactIntegerLimit = int64_t(1) << 53;
}  // namespace

PreferencesUnreadableError::PreferencesUnreadableError(QString filePath, const QString& reason)
    : PlainException(QStringLiteral("Could not read preferences: ") + reason),
      filePath_(std::move(filePath)) {}

// A null clock falls back to the system clock, so the time stamp code can use clock_ unchecked.
PreferencesStore::PreferencesStore(QString filePath, std::shared_ptr<Clock> clock)
    : filePath_(std::move(filePath)), clock_(clock ? std::move(clock) : Clock::system()) {}

QString PreferencesStore::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}

// Callers hold mutex_, because this fills the mutable members even from const getters. When
// opening throws, loaded_ stays false, so the next call tries the file again.
void PreferencesStore::ensureLoaded() const {
    if (loaded_) return;
    QFile file(filePath_);
    const QFileInfo info(filePath_);
    // A file of exactly 4,194,304 bytes is still read; one byte more is not. A folder at this path
    // fails isFile() and goes on to the open below, which raises the error.
    if (info.isFile() && info.size() > kMaxFileBytes) {
        // Reading it would hold up the start (the store reads before the first screen) and
        // every change would write it whole again: kept aside unread, from defaults on.
        unreadableFile_ = true;
        try {
            keepUnreadableFile(
                QStringLiteral("was larger than any this app writes (%1 bytes)").arg(info.size()));
        } catch (...) {
            // Kept aside before the first write instead, which then fails if it still cannot.
        }
        loaded_ = true;
        return;
    }
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw PreferencesUnreadableError(filePath_, file.errorString());
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // A damaged file reads as empty rather than stopping the app. It still holds the
        // till's numbering device and printer address a person may recover, so the next
        // write keeps it aside first.
        values_ = doc.isObject() ? doc.object() : QJsonObject();
        // Valid JSON with another root, such as an array, counts as damaged too, and so does a
        // zero-byte file, which does not parse.
        unreadableFile_ = !doc.isObject();
    }
    loaded_ = true;
}

void PreferencesStore::keepUnreadableFile(const QString& why) const {
    const QString stamp = clock_->now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString copy = filePath_ + QStringLiteral(".unreadable-") + stamp;
    // QFile::rename refuses an existing target, so a second copy within the same second needs a
    // free name: the stamp alone, then the stamp with -2, then -3.
    for (int n = 2; QFileInfo::exists(copy); ++n) {
        copy = filePath_ + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    }
    if (!QFile::rename(filePath_, copy)) {
        throw PlainException(
            QStringLiteral("Could not save preferences: the unreadable file %1 could not be "
                           "kept aside")
                .arg(QDir::toNativeSeparators(filePath_)));
    }
    // Cleared only after the rename worked. While the rename keeps failing, the flag stays set and
    // save() throws before it touches the file.
    unreadableFile_ = false;
    keptAside_ = copy;
    CrashLogger::recordError(
        QStringLiteral("The preferences file %1; it was kept as %2 and a new one started")
            .arg(why, QDir::toNativeSeparators(copy)),
        QString(), QStringLiteral("Preferences"));
}

void PreferencesStore::save(const QJsonObject& values) const {
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    if (unreadableFile_ && QFileInfo::exists(filePath_)) {
        keepUnreadableFile(QStringLiteral("could not be read"));
    }
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PlainException(QStringLiteral("Could not save preferences: ") + file.errorString());
    }
    // A short write (a full disk, a size limit) must not reach commit(): it would put the
    // truncated copy in place of the good file.
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented);
    // flush() pushes buffered bytes out now, so a disk error shows up here and not after the size
    // check has passed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw PlainException(QStringLiteral("Could not save preferences: ") + reason);
    }
    if (!file.commit()) {
        throw PlainException(QStringLiteral("Could not save preferences: ") + file.errorString());
    }
}

// Does not load the file, so it stays empty until some other call has led to a copy being kept.
QString PreferencesStore::keptAsideFile() const {
    QMutexLocker lock(&mutex_);
    return keptAside_;
}

// A missing key gives an undefined value, which fails every type check in the getters and so reads
// as none.
QJsonValue PreferencesStore::lookup(const QString& key) const {
    QMutexLocker lock(&mutex_);
    ensureLoaded();
    return values_.value(key);
}

// An undefined value removes the key. If save() throws, the assignment after it is skipped and
// values_ keeps its old content.
void PreferencesStore::store(const QString& key, const QJsonValue& value) {
    QMutexLocker lock(&mutex_);
    ensureLoaded();
    QJsonObject next = values_;
    if (value.isUndefined()) {
        next.remove(key);
    } else {
        next.insert(key, value);
    }
    save(next);
    values_ = std::move(next);
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
    const QJsonValue v = lookup(key);
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

// 3.0 reads as 3, while 3.5 gives none. 2^53 itself is refused because 2^53 + 1 rounds to the same
// double, so the two could not be told apart. The limit also keeps the cast within int64_t.
std::optional<int64_t> PreferencesStore::getInt(const QString& key) const {
    const QJsonValue v = lookup(key);
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (std::trunc(d) != d || std::fabs(d) >= double(kExactIntegerLimit)) return std::nullopt;
    return int64_t(d);
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const {
    const QJsonValue v = lookup(key);
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
    const QJsonValue v = lookup(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// One item that is not a string makes the whole list none, never a shortened list. An empty array
// gives an empty list, which differs from none.
std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
    const QJsonValue v = lookup(key);
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

bool PreferencesStore::containsKey(const QString& key) const {
    QMutexLocker lock(&mutex_);
    ensureLoaded();
    return values_.contains(key);
}

QStringList PreferencesStore::keys() const {
    QMutexLocker lock(&mutex_);
    ensureLoaded();
    return values_.keys();
}

void PreferencesStore::setBool(const QString& key, bool value) { store(key, QJsonValue(value)); }

// The bounds match those in getInt, so whatever is accepted here reads back unchanged; the largest
// value is 9007199254740991.
void PreferencesStore::setInt(const QString& key, int64_t value) {
    if (value <= -kExactIntegerLimit || value >= kExactIntegerLimit) {
        throw ArgumentError(QStringLiteral("Preference %1 is too large to store").arg(key));
    }
    store(key, QJsonValue(double(value)));
}

// JSON has no NaN or infinity; Qt would write null, which getDouble would then report as none.
void PreferencesStore::setDouble(const QString& key, double value) {
    if (!std::isfinite(value)) {
        throw ArgumentError(QStringLiteral("Preference %1 must be a finite number").arg(key));
    }
    store(key, QJsonValue(value));
}

void PreferencesStore::setString(const QString& key, const QString& value) {
    store(key, QJsonValue(value));
}

void PreferencesStore::setStringList(const QString& key, const QStringList& value) {
    store(key, QJsonValue(QJsonArray::fromStringList(value)));
}

// Works on values_ directly because mutex_ is not recursive: calling containsKey() or store() with
// the lock held would deadlock. A missing key returns false without writing the file.
bool PreferencesStore::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    ensureLoaded();
    if (!values_.contains(key)) return false;
    QJsonObject next = values_;
    next.remove(key);
    save(next);
    values_ = std::move(next);
    return true;
}

void PreferencesStore::clear() {
    QMutexLocker lock(&mutex_);
    // Needed even though the values are about to go: loading is what flags a damaged file, and
    // without the flag save() would replace it with no copy kept.
    ensureLoaded();
    save(QJsonObject());
    values_ = QJsonObject();
}
