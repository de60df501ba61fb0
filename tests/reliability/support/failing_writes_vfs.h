#pragma once

#include <QString>
#include <cstdint>

// A VFS of the tests' own over the platform's default one. Once armed for a database file,
// every write, sync and truncation of that file and of its journal, and every opening of the
// journal, fails now and then at seeded random points with an I/O error or a full disk, as
// a failing disk would make them. Installed as the process's default VFS, so the data layer
// opens its file through it unchanged; disarmed, it only passes the calls on.
namespace failing_writes_vfs {

// Registers the VFS as the default; once per process, before the database is opened.
void install();

// From now on, calls on `databasePath` and its journal fail with a chance of one in `oneIn`,
// drawn from `seed`.
void arm(const QString& databasePath, uint32_t seed, uint32_t oneIn);
void disarm();

// Calls failed since the last arm.
int failuresInjected();

}  // namespace failing_writes_vfs
