/*
 * Reads a file whole into memory under a size limit, checked first on the size the file reports
 * and again on the bytes actually read.
 */
#include "features/products/domain/csv/product_csv_file.h"

#include <QFile>

ProductCsvFileTooLarge::ProductCsvFileTooLarge(qint64 size)
    : PlainException(QStringLiteral("The file of %1 bytes is larger than the %2 bytes an import "
                                    "reads")
                         .arg(size)
                         .arg(kMaxProductCsvFileBytes)),
      size_(size) {}

QByteArray readProductCsvFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlainException(QStringLiteral("Could not read the file: ") + file.errorString());
    if (file.size() > kMaxProductCsvFileBytes) throw ProductCsvFileTooLarge(file.size());
    // One byte past the limit tells a file that grew meanwhile (or a device without a size).
    const QByteArray bytes = file.read(kMaxProductCsvFileBytes + 1);
    // A failed read may still return some bytes, which must not pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        throw PlainException(QStringLiteral("Could not read the file: ") + file.errorString());
    // The size given here is the limit plus one, 67108865, not the file's real length.
    if (bytes.size() > kMaxProductCsvFileBytes) throw ProductCsvFileTooLarge(bytes.size());
    return bytes;
}
