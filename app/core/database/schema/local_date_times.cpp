#include "core/database/schema/local_date_times.h"

#include <QHash>
#include <QTimeZone>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Where date-times may be stepped from the start of their day or hour (see Steps below).
#if defined(__GLIBC__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN && QT_VERSION < QT_VERSION_CHECK(7, 0, 0)
#define TALLYMAR_STEP_LOCAL_TIMES 1
#endif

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

#if defined(TALLYMAR_STEP_LOCAL_TIMES)

// Qt keeps a date-time of our centuries in one word (the short form its header declares):
// the status byte (valid, local, standard or daylight time) in the low bits and the local
// milliseconds above it. Between two clock changes that word moves in step with the
// instant, so one time made by Qt at the start of a span of UTC gives every other second of
// the span by adding the milliseconds since, bit for bit what Qt would make. A span is
// stepped only when Qt's own time at its end lies exactly the span's step further (a span
// with a clock change in it, or a word that is not the short form, fails that test): a UTC
// day, when the zone's transitions also show no clock change inside it (two that cancel
// out would pass the first test); else each of its hours, as clock changes fall on whole
// quarter hours and never twice within an hour; else Qt converts each second itself.
static_assert(sizeof(QDateTime) == sizeof(quint64));
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int kMillisecondsShift = 8;
// Words and spans of one thread, forgotten whole when more are needed: years of days.
constexpr qsizetype kSpansCapacity = 1 << 14;

quint64 wordOf(const QDateTime& time) {
    quint64 word = 0;
    std::memcpy(&word, static_cast<const void*>(&time), sizeof word);
    return word;
}

QDateTime fromWord(quint64 word) {
    QDateTime time;  // the short form of a null date-time: nothing to release
    std::memcpy(static_cast<void*>(&time), &word, sizeof word);
    return time;
}

int64_t spanOf(int64_t seconds, int64_t length) {
    return seconds >= 0 ? seconds / length : -((-seconds + length - 1) / length);
}

// A span's first second as Qt makes it, and whether the span's seconds may be stepped.
struct Span {
    quint64 word = 0;
    bool steady = false;
};

class Steps {
public:
    QDateTime fromSeconds(int64_t seconds) {
        const int64_t day = spanOf(seconds, kDay) * kDay;
        if (const Span d = span(days_, day, kDay); d.steady) return stepped(d, seconds - day);
        const int64_t hour = spanOf(seconds, kHour) * kHour;
        if (const Span h = span(hours_, hour, kHour); h.steady) return stepped(h, seconds - hour);
        return convert(seconds);
    }
    void forget() {
        days_.clear();
        hours_.clear();
        words_.clear();
        zone_.reset();
    }

private:
    static QDateTime stepped(const Span& span, int64_t seconds) {
        return fromWord(span.word + (quint64(seconds * 1000) << kMillisecondsShift));
    }

    Span span(QHash<qint64, Span>& spans, int64_t start, int64_t length) {
        if (const auto found = spans.constFind(start); found != spans.constEnd())
            return found.value();
        if (spans.size() >= kSpansCapacity) spans.clear();
        const quint64 word = wordAt(start);
        const quint64 end = wordAt(start + length);
        // The short form's own mark is the lowest bit; a pointer to Qt's long form is even.
        bool steady = (word & 1) != 0 && (end & 1) != 0 &&
                      end - word == quint64(length * 1000) << kMillisecondsShift;
        if (steady && length > kHour) steady = noClockChangeWithin(start, start + length);
        const Span made{word, steady};
        spans.insert(start, made);
        return made;
    }

    quint64 wordAt(int64_t seconds) {
        if (const auto found = words_.constFind(seconds); found != words_.constEnd())
            return found.value();
        if (words_.size() >= kSpansCapacity) words_.clear();
        const quint64 word = wordOf(convert(seconds));
        words_.insert(seconds, word);
        return word;
    }

    bool noClockChangeWithin(int64_t start, int64_t end) {
        if (!zone_) zone_ = QTimeZone::systemTimeZone();
        const QTimeZone::OffsetData next =
            zone_->nextTransition(QDateTime::fromSecsSinceEpoch(start, Qt::UTC));
        return !next.atUtc.isValid() || next.atUtc.toSecsSinceEpoch() >= end;
    }

    QHash<qint64, Span> days_;
    QHash<qint64, Span> hours_;
    QHash<qint64, quint64> words_;
    std::optional<QTimeZone> zone_;
};

#endif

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

#if defined(TALLYMAR_STEP_LOCAL_TIMES)
    Steps steps;
#endif

    void forget() {
        newer.clear();
        older.clear();
#if defined(TALLYMAR_STEP_LOCAL_TIMES)
        steps.forget();
#endif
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
#if defined(TALLYMAR_STEP_LOCAL_TIMES)
            made = steps.fromSeconds(seconds);
#else
            made = convert(seconds);
#endif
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

QDateTime fromSeconds(int64_t seconds) { return memory().fromSeconds(seconds); }

void checkZoneBeforeNextUse() { memory().checkDue = true; }

int rememberedCount() {
    const Memory& m = memory();
    return int(m.newer.size() + m.older.size());
}

void forgetRemembered() { memory().forget(); }

}  // namespace local_date_times

#else

namespace local_date_times {

QDateTime fromSeconds(int64_t seconds) { return convert(seconds); }
void checkZoneBeforeNextUse() {}
int rememberedCount() { return 0; }
void forgetRemembered() {}

}  // namespace local_date_times

#endif
