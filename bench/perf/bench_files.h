#pragma once

// Where a benchmark keeps its files: where the tests keep theirs (support/temp_dir.h), on the
// RAM disk (/dev/shm) when the machine has one, which spares the figures the disk's flushes.
// A till keeps its file on disk, and those are the figures that matter for it:
// TALLYMAR_TEST_TMPDIR=<a folder on disk> puts the files there. Each benchmark that writes
// files says in the header of its output where they are.
#include <benchmark/benchmark.h>

#include <QStorageInfo>
#include <QString>
#include <string>

#include "support/temp_dir.h"

namespace bench_files {

inline QString folder() { return TempDir::base(); }

inline bool onRamDisk(const QString& path) {
    const QByteArray type = QStorageInfo(path).fileSystemType();
    return type == "tmpfs" || type == "ramfs";
}

// Adds the files' place to the context printed before the figures; call it before
// benchmark::RunSpecifiedBenchmarks.
inline void announce() {
    const QString base = folder();
    const std::string where =
        onRamDisk(base) ? " (RAM disk; TALLYMAR_TEST_TMPDIR=<a folder on disk> measures on disk)"
                        : " (disk)";
    benchmark::AddCustomContext("files", base.toStdString() + where);
}

}  // namespace bench_files
