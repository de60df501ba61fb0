#include "core/csv/csv_cell.h"

namespace {

bool startsFormula(QChar c) {
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// True when the value is zero or more apostrophes followed by a formula character.
bool needsGuard(const QString& value) {
    for (QChar c : value) {
        if (c != QLatin1Char('\'')) return startsFormula(c);
    }
    return false;
}

}  // namespace

QString csvCell(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // A carriage return ends a row for every reader (ours too) just as a line feed does. A
    // leading U+FEFF is quoted so that, as the file's first cell, it is not read as the file's
    // byte-order mark.
    if (out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
        out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r')) ||
        out.startsWith(QChar(0xFEFF)))
        return QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

QString formulaSafeText(const QString& value) {
    return needsGuard(value) ? QLatin1Char('\'') + value : value;
}

QString withoutFormulaGuard(const QString& value) {
    if (value.startsWith(QLatin1Char('\'')) && needsGuard(value)) return value.mid(1);
    return value;
}

QString CsvField::encoded() const { return csvCell(peopleText ? formulaSafeText(value) : value); }
