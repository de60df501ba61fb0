#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/csv/csv_cell.h"

// A CSV file built in memory, line by line, the way every export writes it: UTF-8 without a
// byte-order mark, each line (the last one included) ended by a single line feed.
//
//   CsvDocument csv;
//   csv.addLine("id,name,price");                        // header: written as it stands
//   csv.addRow({CsvField::plain(id), CsvField::text(name), CsvField::plain("7.50")});
//   csv.addLine("");                                     // trailer lines as the writer states
//   csv.addLine("# Metrics: total=1");
//   QByteArray bytes = csv.toUtf8();
class CsvDocument {
public:
    // A line written unchanged: the header, empty lines, comment and totals lines.
    void addLine(const QString& line);
    // A data row: each field through its cell rule, joined with ",".
    void addRow(const CsvFields& fields);

    const QStringList& lines() const { return lines_; }
    QString text() const;
    QByteArray toUtf8() const;

private:
    QStringList lines_;
};
