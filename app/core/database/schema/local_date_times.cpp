#include "core/database/schema/local_date_times.h"

#include <QHash>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Sales of about a year: enough for the histories and reports of a shop, about 4 MB.
constexpr qsizetype kCapacity = 1 << 16;
constexpr auto kZoneCheckInterval = std::chrono::milliseconds(250);
// Where the C library reads the zone from when TZ is unset.
constexpr const char* kZoneFile = "/etc/localtime";

// What the C library goes by when it decides whether to read the zone again: the TZ
// variable, and when it is unset the zone file's identity and change time. Compared
// more strictly than the library does (size and nanoseconds too), so a change is never
// missed.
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
    QHash<qint64, QDateTime> dateTimes;
    bool tzSet = false;
    std::string tz;
    ZoneFile zoneFile;
    bool zoneFileKnown = false;
    bool checkDue = true;
    std::chrono::steady_clock::time_point lastFileCheck{};

    void forget() { dateTimes.clear(); }

    void checkZone() {
        const char* tzNow = std::getenv("TZ");
        if ((tzNow != nullptr) != tzSet || (tzNow && tz != tzNow)) {
            forget();
            tzSet = tzNow != nullptr;
            tz = tzNow ? tzNow : "";
            zoneFileKnown = false;
            checkDue = true;
        }
        if (tzSet) return;  // the library reads nothing again while TZ stays the same
        const auto now = std::chrono::steady_clock::now();
        if (!checkDue && zoneFileKnown && now - lastFileCheck < kZoneCheckInterval) return;
        const ZoneFile file = currentZoneFile();
        if (!zoneFileKnown || !(file == zoneFile)) forget();
        zoneFile = file;
        zoneFileKnown = true;
        checkDue = false;
        lastFileCheck = now;
    }
};

Memory& memory() {
    thread_local Memory m;
    return m;
}

}  // namespace

namespace local_date_times {

QDateTime fromSeconds(int64_t seconds) {
    Memory& m = memory();
    m.checkZone();
    const auto found = m.dateTimes.constFind(seconds);
    if (found != m.dateTimes.constEnd()) return found.value();
    QDateTime made = convert(seconds);
    if (m.dateTimes.size() >= kCapacity) m.forget();
    m.dateTimes.insert(seconds, made);
    return made;
}

void checkZoneBeforeNextUse() { memory().checkDue = true; }

int rememberedCount() { return int(memory().dateTimes.size()); }

}  // namespace local_date_times

#else

namespace local_date_times {

QDateTime fromSeconds(int64_t seconds) { return convert(seconds); }
void checkZoneBeforeNextUse() {}
int rememberedCount() { return 0; }

}  // namespace local_date_times

#endif
