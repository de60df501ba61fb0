#pragma once

// A second process that writes to a folder's disk and flushes, again and again, for as long
// as it lives: the disk a shop's other programs (a backup, an update) keep busy. It is a
// program of its own (a shell running dd with synchronous writes), not a fork of the
// benchmark: a fork would share the benchmark's memory copy-on-write, and every page the
// benchmark then writes would cost it a fault that no till pays.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

extern char** environ;

class BusyDisk {
public:
    explicit BusyDisk(const QString& folder) {
        const QByteArray script = "while :; do dd if=/dev/zero of='" +
                                  (folder + QStringLiteral("/busy-disk.bin")).toLocal8Bit() +
                                  "' bs=262144 count=64 oflag=dsync conv=notrunc status=none; done";
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so that the shell and its dd end together.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                              const_cast<char*>(script.constData()), nullptr};
        if (posix_spawnp(&child_, "sh", nullptr, &attributes, argv, environ) != 0) child_ = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~BusyDisk() {
        if (child_ <= 0) return;
        ::kill(-child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

private:
    pid_t child_ = -1;
};
