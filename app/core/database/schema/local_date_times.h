#pragma once

#include <QDateTime>
#include <cstdint>
#include <utility>
#include <vector>

// Stored seconds to local date-times, equal to QDateTime::fromMSecsSinceEpoch(seconds *
// 1000, Qt::LocalTime) in every respect. Qt asks the C library to look at the system's
// zone again on each such call; while TZ is unset that costs a file-system check per
// call, more than the rest of reading a sale row, which is why the app pins the zone at
// its start (pinLocalZoneToSystemFile). Here each thread also remembers the date-times it
// has made lately (a busy shop's month and the one read before it), and looks at the zone
// (TZ, and the zone file when TZ is unset) once per read of rows, or after a thousand
// conversions outside reads; a change of either forgets them all.
namespace local_date_times {

// The first thing the app does at its entry point, before it starts any thread of its own
// (and the first thing a benchmark that stands for the app's process does): on the GNU C
// library, sets TZ to ":/etc/localtime" when TZ is unset, and leaves a TZ that is set
// alone. The library then reads the same zone file as with TZ unset, but only once: it
// no longer checks the file on each conversion. Qt takes ":/etc/localtime" for the
// system's default zone too, so every local date-time and day boundary stays the same.
// What changes: a new zone file put in while the app runs is seen at its next start.
// Elsewhere it does nothing.
void pinLocalZoneToSystemFile();

QDateTime fromSeconds(int64_t seconds);
// Makes the next conversion on this thread check the zone first. Each read of rows calls
// it, so a change of the zone is seen from the next read on.
void checkZoneBeforeNextUse();
// Remembered date-times of this thread, for the tests.
int rememberedCount();
// Forgets this thread's remembered date-times, for benchmarks of reads made cold.
void forgetRemembered();

// The times of one list of rows that is read again and again (a screen's period, after
// each change), asked for in the same order each time: each is then found beside the one
// before rather than looked up among all the remembered ones. Gives what fromSeconds
// gives; a row new since the last read is converted, one gone is stepped over, and a
// change of the zone seen at the start of a read forgets them. One per list and thread.
class ListTimes {
public:
    // At the start of each read of the list, once rows have begun.
    void startRead();
    QDateTime fromSeconds(int64_t seconds);

private:
    std::vector<std::pair<int64_t, QDateTime>> last_;
    std::vector<std::pair<int64_t, QDateTime>> current_;
    size_t next_ = 0;
    uint64_t forgotten_ = 0;
};

}  // namespace local_date_times
