/*
 * Provides the desktop file chooser, which turns a label and extensions into a Qt name filter and
 * runs the system's open dialog.
 */
#include "core/services/file_chooser.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "core/services/system_dialog_scope.h"

const Provider<FileChooser*> fileChooserProvider(QStringLiteral("fileChooserProvider"),
                                                 [](Ref&) -> FileChooser* {
                                                     // Stateless; serves the whole process.
                                                     static DesktopFileChooser desktop;
                                                     return &desktop;
                                                 });

std::optional<QString> DesktopFileChooser::chooseFile(QWidget* parent, const Filter& filter) {
    // Label "csv" with extensions {"csv", "txt"} becomes "csv (*.csv *.txt)"; extensions are given
    // without their dot.
    QStringList patterns;
    for (const QString& extension : filter.extensions) patterns << QStringLiteral("*.") + extension;
    const QString nameFilter =
        filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // Declared before the dialog opens and alive until the method returns, so it spans the whole
    // blocking call.
    SystemDialogScope systemDialog;
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        nameFilter);
    // Qt reports a cancelled dialog as an empty path.
    if (path.isEmpty()) return std::nullopt;
    return path;
}
