/*
 * Saves bytes to a place the user picks. shareFile() prepares the folder, cleans the suggested
 * name, builds the filter from that clean name and passes all three to the chooser, then writes to
 * the path it returns. A failed write is thrown, while a cancelled choice returns an empty path.
 */
#include "core/services/share_service.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/printing/printer_errors.h"
#include "core/services/system_dialog_scope.h"

// Compares plain ASCII ranges, so spaces, separators and accented letters drop out: "Bill 7/a.pdf"
// gives "Bill7a.pdf". A name left as ".pdf" becomes "file.pdf", and an empty one "file".
QString safeShareFileName(const QString& name) {
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '_' || u == '-')
            out += c;
    }
    if (out.isEmpty() || out.startsWith(QLatin1Char('.'))) out.prepend(QStringLiteral("file"));
    return out;
}

QString exportsFolderIn(const QString& documents) {
    const QString folder = QDir(documents).filePath(QStringLiteral("Tallymar exports"));
    return QDir().mkpath(folder) ? folder : documents;
}

QString saveDialogFilter(const QString& mimeType, const QString& fileName) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QString suffix = QFileInfo(fileName).suffix();
    // The name's own suffix wins; the MIME type supplies one when the name has none.
    if (suffix.isEmpty() && type.isValid()) suffix = type.preferredSuffix();
    const QString every = QFileDialog::tr("All Files (*)");
    if (suffix.isEmpty()) return every;
    const QString name = type.isValid() && !type.comment().isEmpty()
                             ? type.comment()
                             : suffix.toUpper() + QStringLiteral(" file");
    return QStringLiteral("%1 (*.%2);;%3").arg(name, suffix, every);
}

DesktopShareService::DesktopShareService(ChooseSavePath choose, QString documents)
    : choose_(std::move(choose)), documents_(std::move(documents)) {
    if (!choose_)
        choose_ = [](QWidget* parent, const QString& caption, const QString& suggested,
                     const QString& filter) {
            // Lives until the blocking dialog call returns, so the dialog is created inside the
            // scope.
            SystemDialogScope systemDialog;
            return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
        };
}

QString DesktopShareService::shareFile(QWidget* context, const QByteArray& bytes,
                                       const QString& fileName, const QString& mimeType,
                                       const QString& subject, const QRect&) {
    const QString folder = exportsFolderIn(
        documents_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : documents_);
    const QString safeName = safeShareFileName(fileName);
    const QString path = choose_(context, subject, QDir(folder).filePath(safeName),
                                 saveDialogFilter(mimeType, safeName));
    if (path.isEmpty()) return QString();
    // QSaveFile writes to a temporary file and replaces the target at commit(). A failed open,
    // short write or failed commit throws, and an existing file keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformServiceError(QStringLiteral("write_failed"), file.errorString());
    return path;
}
