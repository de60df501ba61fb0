#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Lets the user pick a file to open: on the desktop the system's open dialog. Raises
// PlatformServiceError when the chooser itself fails.
class FileChooser {
public:
    struct Filter {
        QString label;           // "csv"
        QStringList extensions;  // {"csv"}
    };

    virtual ~FileChooser() = default;
    // The chosen file's path, or none when the user cancelled.
    virtual std::optional<QString> chooseFile(QWidget* parent, const Filter& filter) = 0;

    // The chooser the app uses; tests put a fake in its place (null restores the desktop one).
    static FileChooser& current();
    static void setCurrent(FileChooser* chooser);
};

class DesktopFileChooser : public FileChooser {
public:
    std::optional<QString> chooseFile(QWidget* parent, const Filter& filter) override;
};
