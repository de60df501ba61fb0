#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/state/provider.h"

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
};

class DesktopFileChooser : public FileChooser {
public:
    std::optional<QString> chooseFile(QWidget* parent, const Filter& filter) override;
};

// The chooser the app uses: the desktop's, unless a test overrides it with a fake.
extern const Provider<FileChooser*> fileChooserProvider;
