#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that lives as long as the test; removed afterwards.
//
// It lies below TALLYMAR_TEST_TMPDIR when that is set, else on the machine's RAM disk
// (/dev/shm) when it has one, else in the system's temporary folder. No test relies on its
// files surviving a power cut, so a RAM disk only spares the suite the disk's flushes (and a
// second copy of the suite running beside it); set TALLYMAR_TEST_TMPDIR=/tmp to test on disk.
class TempDir {
public:
    TempDir() : dir_(base() + QStringLiteral("/tallymar-test-XXXXXX")) { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    static QString base() {
        const QString chosen = qEnvironmentVariable("TALLYMAR_TEST_TMPDIR");
        if (!chosen.isEmpty()) return chosen;
        const QFileInfo ramDisk(QStringLiteral("/dev/shm"));
        if (ramDisk.isDir() && ramDisk.isWritable()) return ramDisk.filePath();
        return QDir::tempPath();
    }

private:
    QTemporaryDir dir_;
};
