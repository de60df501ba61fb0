/*
 * Reads a picked file whole and writes finished bytes as a new asset file, throwing StateError
 * when either fails.
 */
#include "core/assets/asset_file_io.h"

#include <QFile>
#include <QSaveFile>

#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"

QByteArray readPickedFile(const QString& pickedFile) {
    QFile file(pickedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("Could not read ") + pickedFile + QStringLiteral(": ") +
                         file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own; it returns what it got. Only the error state
    // tells a broken read from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        throw StateError(QStringLiteral("Could not read ") + pickedFile + QStringLiteral(": ") +
                         file.errorString());
    }
    return bytes;
}

QString writeNewAssetFile(const QDir& support, const char* folder, const QString& extension,
                          const QByteArray& bytes, const QString& what) {
    const QDir target = LocalAssetPaths::ensureFolder(support, folder);
    const QString name = generateUuid() + extension;
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure in any of the
    // three steps below leaves no partial file under the final name.
    QSaveFile out(target.absoluteFilePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        throw StateError(QStringLiteral("Could not write the ") + what + QStringLiteral(": ") +
                         out.errorString());
    }
    return QString::fromLatin1(folder) + QDir::separator() + name;
}
