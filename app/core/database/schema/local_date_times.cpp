#include "core/database/schema/local_date_times.h"

#include <QHash>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#if defined(__GLIBC__)
#include <sys/stat.h>
#define TALLYMAR_REMEMBER_LOCAL_TIMES 1
#endif

namespace {

QDateTime convert(int64_t seconds) {
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

}  // namespace

#if defined(TALLYMAR_REMEMBER_LOCAL_TIMES)

namespace {

// A month of a busy shop is about 8,000 sales: one generation holds it twice over, so a
// month read again finds all its times, and the generation before keeps the month the
// screen showed last while another is read. About 1 MB for both.
constexpr qsizetype kGenerationCapacity = 1 << 14;
// A thread that converts without reading rows still looks at the zone now and then.
constexpr int kConversionsBetweenChecks = 1024;
// Where the C library reads the zone from when TZ is unset.
constexpr const char* kZoneFile = "/etc/localtime";
// The same file named in TZ: the library reads it once and then only compares this text.
constexpr const char* kPinnedZone = ":/etc/localtime";

// What the C library goes by when it decides whether to read the zone again: the TZ
// variable, and when it is unset the zone file's identity and change time. Compared
// more strictly than the library does (size and nanoseconds too), so a change is never
// missed. Once TZ is set (the app pins it at its start) the library compares the TZ text
// only, and so does this.
struct ZoneFile {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    bool operator==(const ZoneFile& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

ZoneFile currentZoneFile() {
    ZoneFile file;
    struct stat st {};
    if (::stat(kZoneFile, &st) == 0) {
        file.exists = true;
        file.device = st.st_dev;
        file.inode = st.st_ino;
        file.size = st.st_size;
        file.changed = st.st_mtim;
    }
    return file;
}

struct Memory {
    // The newer generation takes every new time; when it is full it becomes the older one
    // and the older one is dropped. A time found in the older one moves to the newer.
    QHash<qint64, QDateTime> newer;
    QHash<qint64, QDateTime> older;
    bool tzSet = false;
    std::string tz;
    ZoneFile zoneFile;
    bool zoneKnown = false;
    bool checkDue = true;
    int conversionsSinceCheck = 0;
    // How often all was forgotten: lists that kept times of their own drop them when it
    // has grown.
    uint64_t forgettings = 0;

    void forget() {
        newer.clear();
        older.clear();
        ++forgettings;
    }

    void checkZone() {
        checkDue = false;
        conversionsSinceCheck = 0;
        const char* tzNow = std::getenv("TZ");
        const bool tzChanged = (tzNow != nullptr) != tzSet || (tzNow && tz != tzNow);
        // The library reads nothing again while TZ stays set to the same value.
        const ZoneFile file = tzNow ? ZoneFile{} : currentZoneFile();
        if (!zoneKnown || tzChanged || !(file == zoneFile)) forget();
        tzSet = tzNow != nullptr;
        tz = tzNow ? tzNow : "";
        zoneFile = file;
        zoneKnown = true;
    }

    QDateTime fromSeconds(int64_t seconds) {
        if (checkDue || ++conversionsSinceCheck >= kConversionsBetweenChecks) checkZone();
        if (const auto found = newer.constFind(seconds); found != newer.constEnd())
            return found.value();
        QDateTime made;
        if (const auto found = older.find(seconds); found != older.end()) {
            made = found.value();
            older.erase(found);
        } else {
            made = convert(seconds);
        }
        if (newer.size() >= kGenerationCapacity) {
            older = std::move(newer);
            newer = QHash<qint64, QDateTime>();
        }
        if (newer.capacity() < kGenerationCapacity) newer.reserve(kGenerationCapacity);
        newer.insert(seconds, made);
        return made;
    }
};

Memory& memory() {
    thread_local Memory m;
    return m;
}

}  // namespace

namespace local_date_times {

void pinLocalZoneToSystemFile() {
    // Through Qt, which sets the environment under the same lock as it reads the zone.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", kPinnedZone);
}

QDateTime fromSeconds(int64_t seconds) { return memory().fromSeconds(seconds); }

void checkZoneBeforeNextUse() { memory().checkDue = true; }

int rememberedCount() {
    const Memory& m = memory();
    return int(m.newer.size() + m.older.size());
}

void forgetRemembered() { memory().forget(); }

void ListTimes::startRead() {
    Memory& m = memory();
    m.checkZone();
    if (m.forgettings != forgotten_) current_.clear();
    last_.swap(current_);
    current_.clear();
    next_ = 0;
    forgotten_ = m.forgettings;
}

QDateTime ListTimes::fromSeconds(int64_t seconds) {
    QDateTime made;
    if (next_ < last_.size() && last_[next_].first == seconds) {
        made = last_[next_++].second;
    } else if (next_ + 1 < last_.size() && last_[next_ + 1].first == seconds) {
        made = last_[next_ + 1].second;  // the row read before this one is gone
        next_ += 2;
    } else {
        made = memory().fromSeconds(seconds);  // a row new since the last read
    }
    // A year of a busy shop is kept no longer than its first months.
    if (current_.size() < size_t(2 * kGenerationCapacity)) current_.emplace_back(seconds, made);
    return made;
}

}  // namespace local_date_times

#else

namespace local_date_times {

// Other C libraries read the zone their own way; TZ stays as it is.
void pinLocalZoneToSystemFile() {}
QDateTime fromSeconds(int64_t seconds) { return convert(seconds); }
void checkZoneBeforeNextUse() {}
int rememberedCount() { return 0; }
void forgetRemembered() {}
void ListTimes::startRead() {}
QDateTime ListTimes::fromSeconds(int64_t seconds) { return convert(seconds); }

}  // namespace local_date_times

#endif
