#pragma once

#include <QDateTime>
#include <cstdint>

// Stored seconds to local date-times, equal to QDateTime::fromMSecsSinceEpoch(seconds *
// 1000, Qt::LocalTime) in every respect. Qt asks the C library to look at the system's
// zone again on each such call, which costs a file-system check per call: more than the
// rest of reading a sale row. Here each thread remembers the date-times it has made
// lately (a busy shop's month and the one read before it), and looks at the zone (TZ,
// and the zone file when TZ is unset) once per read of rows, or after a thousand
// conversions outside reads; a change of either forgets them all.
namespace local_date_times {

QDateTime fromSeconds(int64_t seconds);
// Makes the next conversion on this thread check the zone first. Each read of rows calls
// it, so a change of the zone is seen from the next read on.
void checkZoneBeforeNextUse();
// Remembered date-times of this thread, for the tests.
int rememberedCount();
// Forgets this thread's remembered date-times, for benchmarks of reads made cold.
void forgetRemembered();

}  // namespace local_date_times
