#pragma once

#include <QByteArray>
#include <QString>

#include "core/errors/app_exception.h"

// How the product import reads the chosen file.

// The largest file the import reads: 64 MiB, some four times a catalogue of 100,000 products
// with descriptions and barcodes as the stock export writes it (about 150 bytes a row). A
// larger file is refused before a byte of it is read, so that a wrong choice (a video, a
// database dump) cannot hold the till's memory.
inline constexpr qint64 kMaxProductCsvFileBytes = qint64(64) * 1024 * 1024;

// The file is larger than kMaxProductCsvFileBytes; nothing of it was read.
class ProductCsvFileTooLarge : public PlainException {
public:
    explicit ProductCsvFileTooLarge(qint64 size);
    qint64 size() const { return size_; }

private:
    qint64 size_;
};

// The whole file, at most kMaxProductCsvFileBytes (ProductCsvFileTooLarge past it, also for a
// file that grows past it while it is read); PlainException when it cannot be read. Safe on
// any thread.
QByteArray readProductCsvFile(const QString& path);
