#pragma once

// A second process that writes to a folder's disk and flushes, again and again, for as long
// as it lives: the disk a shop's other programs (a backup, an update) keep busy.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cstring>

class BusyDisk {
public:
    explicit BusyDisk(const QString& folder) {
        const QByteArray path = (folder + QStringLiteral("/busy-disk.bin")).toLocal8Bit();
        child_ = ::fork();
        if (child_ != 0) return;
        // The child only writes: nothing of Qt or of the parent's threads is touched.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        static char block[256 * 1024];
        std::memset(block, 7, sizeof block);
        for (int round = 0; fd >= 0; ++round) {
            if (round % 64 == 0) (void)::lseek(fd, 0, SEEK_SET);  // stays at 16 MB
            if (::write(fd, block, sizeof block) < 0) break;
            ::fdatasync(fd);
        }
        ::_exit(0);
    }
    ~BusyDisk() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

private:
    pid_t child_ = -1;
};
