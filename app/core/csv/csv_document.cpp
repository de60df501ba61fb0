/*
 * Keeps finished lines without their line ends, which are added only when the text is built.
 */
#include "core/csv/csv_document.h"

void CsvDocument::addLine(const QString& line) { lines_.append(line); }

void CsvDocument::addRow(const CsvFields& fields) {
    QStringList cells;
    cells.reserve(fields.size());
    // Quoting comes before the join, so a comma inside a value is not read as a separator.
    for (const CsvField& f : fields) cells.append(f.encoded());
    lines_.append(cells.join(QLatin1Char(',')));
}

QString CsvDocument::text() const {
    QString out;
    for (const QString& line : lines_) {
        out += line;
        out += QLatin1Char('\n');
    }
    return out;
}

// QString::toUtf8 writes no byte-order mark.
QByteArray CsvDocument::toUtf8() const { return text().toUtf8(); }
