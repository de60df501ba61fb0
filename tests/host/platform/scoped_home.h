#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

// Points HOME and the XDG folders of this process at a fresh temporary folder, so the folder
// rules of the platform layer run against a home of the test's own making.
class ScopedHome {
public:
    ScopedHome() {
        set("HOME", root());
        set("XDG_CONFIG_HOME", root() + "/config");
        set("XDG_DATA_HOME", root() + "/data");
        set("TMPDIR", root() + "/tmp");
        QDir().mkpath(QString::fromStdString(root() + "/tmp"));
    }
    ~ScopedHome() {
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "TALLYMAR_LOG_DIR"}) {
            ::unsetenv(name);
        }
    }

    std::string root() const { return dir_.path().toStdString(); }
    std::string desktopLogs() const { return root() + "/Desktop/Tallymar Logs"; }
    std::string dataLogs() const { return root() + "/data/Tallymar/logs"; }
    void makeDesktop() const { QDir().mkpath(QString::fromStdString(root() + "/Desktop")); }

    static QByteArray read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static void set(const char* name, const std::string& value) {
        ::setenv(name, value.c_str(), 1);
    }
    QTemporaryDir dir_;
};
