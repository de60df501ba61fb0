/*
 * Puts a thin layer between SQLite and the platform's file system. Each file SQLite opens gets a
 * File record with the real VFS's own file object right behind it, and calls are forwarded to that
 * object. Writes, truncations, syncs and journal openings first ask verdict(), which either lets
 * them through or returns an error code in their place. Its answer comes from one process-wide
 * Plan, guarded by a mutex, which arm() and disarm() change even while files are open. install()
 * has to run before a database is opened, since a file keeps the VFS it was opened with.
 */
#include "reliability/support/failing_writes_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <random>
#include <string>

namespace failing_writes_vfs {
namespace {

// The kinds of call that can be made to fail. Reads, locks, closes and deletions have no entry
// here and go straight to the real VFS.
enum class Call { write, sync, truncate, openJournal };

struct Plan {
    std::mutex mutex;
    bool armed = false;
    std::string databasePath;
    std::mt19937 random;
    // At least 1, as verdict() divides by it.
    uint32_t oneIn = 1;
    int failures = 0;
};

Plan& plan() {
    // Allocated once and not destroyed, so a database closed during static destruction at exit can
    // still lock the mutex.
    static auto* p = new Plan;
    return *p;
}

// The errors a disk gives each kind of call; a full disk fails writes as well as I/O does.
int failureFor(Call call, std::mt19937& random) {
    switch (call) {
        case Call::write:
            // The kind of error takes a second draw from the same generator: a multiple of 3 gives
            // a full disk, so about one failed write in three.
            return random() % 3 == 0 ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        case Call::sync:
            return SQLITE_IOERR_FSYNC;
        case Call::truncate:
            return SQLITE_IOERR_TRUNCATE;
        case Call::openJournal:
            return SQLITE_IOERR;
    }
    return SQLITE_IOERR;
}

// The file itself and the files SQLite names after it ("-journal").
bool concerns(const Plan& p, const char* name) {
    // A prefix match: for "/tmp/a.db" it also takes "/tmp/a.db-journal" and "/tmp/a.db-wal".
    // Temporary files come with a null name and don't match. An empty path is ruled out first
    // because comparing zero characters would match every name.
    return name && !p.databasePath.empty() &&
           std::strncmp(name, p.databasePath.c_str(), p.databasePath.size()) == 0;
}

// SQLITE_OK, or the failure this call is given. Decided per call, not at opening: the
// database file is opened before the faults are armed.
int verdict(Call call, const char* name) {
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    // The tests run left to right, so only calls on the armed file use up a random number, and
    // work on other databases doesn't shift the seeded sequence. With oneIn at 1 the remainder is
    // always 0 and every such call fails.
    if (!p.armed || !concerns(p, name) || p.random() % p.oneIn != 0) return SQLITE_OK;
    ++p.failures;
    return failureFor(call, p.random);
}

// SQLite allocates this record and passes it around as a sqlite3_file*, so base must stay the
// first member for the casts to hold.
struct File {
    sqlite3_file base;
    // SQLite keeps the name alive until the file is closed.
    const char* name;
    // The real VFS's object starts at the first byte after this record, in the extra room that
    // szOsFile asks for.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

File* asFile(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return asFile(f)->real(); }
// Valid for any file SQLite calls us on, since vfsOpen sets our methods only when the real file
// has its own.
const sqlite3_io_methods& realMethods(sqlite3_file* f) { return *realOf(f)->pMethods; }

int fileClose(sqlite3_file* f) { return realMethods(f).xClose(realOf(f)); }
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return realMethods(f).xRead(realOf(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // SQLITE_OK is 0, so any other verdict returns here before a byte reaches the real file.
    if (const int rc = verdict(Call::write, asFile(f)->name)) return rc;
    return realMethods(f).xWrite(realOf(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = verdict(Call::truncate, asFile(f)->name)) return rc;
    return realMethods(f).xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (const int rc = verdict(Call::sync, asFile(f)->name)) return rc;
    return realMethods(f).xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realMethods(f).xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level) { return realMethods(f).xLock(realOf(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return realMethods(f).xUnlock(realOf(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return realMethods(f).xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return realMethods(f).xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return realMethods(f).xSectorSize(realOf(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) {
    return realMethods(f).xDeviceCharacteristics(realOf(f));
}
// The shared memory calls serve WAL mode. They need the real file object, where the real VFS keeps
// its mapping state.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realMethods(f).xShmMap(realOf(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realMethods(f).xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { realMethods(f).xShmBarrier(realOf(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realMethods(f).xShmUnmap(realOf(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realMethods(f).xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realMethods(f).xUnfetch(realOf(f), offset, page);
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = asFile(f);
    // Cleared first, so that a refused opening leaves no methods and SQLite doesn't close a file
    // that was never opened.
    file->base.pMethods = nullptr;
    file->name = name;
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
        if (const int rc = verdict(Call::openJournal, name)) return rc;
    }
    const int rc = realVfs->xOpen(realVfs, name, file->real(), flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    if (file->real()->pMethods) file->base.pMethods = &methods;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return realVfs->xDelete(realVfs, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
// Returns a pointer to a function, as xDlSym's type demands.
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs->xDlSym(realVfs, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) { return realVfs->xSleep(realVfs, microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError(realVfs, size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

}  // namespace

void install() {
    // A second run would find this VFS as the default and make it forward to itself without end.
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        realVfs = sqlite3_vfs_find(nullptr);
        // Version 3 tells SQLite that the shared memory and fetch methods are present. The
        // initialisers are positional and must keep the struct's order.
        methods = sqlite3_io_methods{3,
                                     fileClose,
                                     fileRead,
                                     fileWrite,
                                     fileTruncate,
                                     fileSync,
                                     fileSize,
                                     fileLock,
                                     fileUnlock,
                                     fileCheckReservedLock,
                                     fileControl,
                                     fileSectorSize,
                                     fileDeviceCharacteristics,
                                     fileShmMap,
                                     fileShmLock,
                                     fileShmBarrier,
                                     fileShmUnmap,
                                     fileFetch,
                                     fileUnfetch};
        vfs = sqlite3_vfs{};
        // Version 2 is the first with xCurrentTimeInt64; the system call members of version 3 stay
        // null.
        vfs.iVersion = 2;
        // Room for both objects: if File takes 16 bytes and the real file 120, SQLite allocates
        // 136 and real() points at byte 16.
        vfs.szOsFile = int(sizeof(File)) + realVfs->szOsFile;
        vfs.mxPathname = realVfs->mxPathname;
        vfs.zName = "tallymar-failing-writes";
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 1);
    });
}

// The path is compared byte for byte with the full path SQLite opens, so a relative one would
// match nothing. Reseeding repeats the same failures only if the calls come in the same order.
void arm(const QString& databasePath, uint32_t seed, uint32_t oneIn) {
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    p.databasePath = databasePath.toStdString();
    p.random.seed(seed);
    p.oneIn = oneIn > 0 ? oneIn : 1;
    p.failures = 0;
    p.armed = true;
}

void disarm() {
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    // The path and the count stay, so failuresInjected() can still be read afterwards.
    p.armed = false;
}

int failuresInjected() {
    Plan& p = plan();
    std::lock_guard lock(p.mutex);
    return p.failures;
}

}  // namespace failing_writes_vfs
