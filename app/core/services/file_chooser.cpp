#include "core/services/file_chooser.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "core/theme/app_dialog_frame.h"

namespace {
FileChooser* overrideChooser = nullptr;
}

FileChooser& FileChooser::current() {
    static DesktopFileChooser desktop;
    return overrideChooser ? *overrideChooser : desktop;
}

void FileChooser::setCurrent(FileChooser* chooser) { overrideChooser = chooser; }

std::optional<QString> DesktopFileChooser::chooseFile(QWidget* parent, const Filter& filter) {
    QStringList patterns;
    for (const QString& extension : filter.extensions) patterns << QStringLiteral("*.") + extension;
    const QString nameFilter =
        filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    SystemDialogScope systemDialog;
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        nameFilter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}
