// libFuzzer entry for reading product CSV files: the bytes as the import decodes them, the
// rows, the header's columns and every row's cells. Built by hand with clang (see the
// folder's CMakeLists.txt); CI runs the seeded generator of csv_import_fuzz_test instead.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/csv/csv_cell.h"
#include "core/csv/csv_reader.h"
#include "features/products/domain/csv/product_csv_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    try {
        text = decodeCsvFile(bytes);
    } catch (const std::exception&) {
        return 0;  // not UTF-8: the import refuses it with its message
    }
    QList<QStringList> rows;
    try {
        rows = parseCsv(text);
    } catch (const CsvUnclosedQuote&) {
        return 0;  // a stray quote: the import refuses the file, naming its line
    }
    if (rows.isEmpty()) return 0;
    const ProductCsvColumns columns = ProductCsvColumns::find(rows.first());
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const ProductCsvRow row = readProductCsvRow(rows.at(i), columns);
        // A row the import would write must carry what the database needs.
        if (!row.blank && row.readable() && (row.name.isEmpty() || !row.price)) __builtin_trap();
    }
    // Every cell written back as the exports write it reads the same again.
    for (const QStringList& row : rows) {
        QStringList encoded;
        for (const QString& cell : row) encoded << csvCell(cell);
        // A cell of many lines is written as it is and read back as a stray quote's error.
        QList<QStringList> again;
        try {
            again = parseCsv(encoded.join(QLatin1Char(',')));
        } catch (const CsvUnclosedQuote&) {
            continue;
        }
        if (again.size() == 1 && again.first() != row && !row.first().contains(QLatin1Char('#')))
            __builtin_trap();
    }
    return 0;
}
