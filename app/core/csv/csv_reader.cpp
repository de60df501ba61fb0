#include "core/csv/csv_reader.h"

#include <QStringDecoder>

CsvUnclosedQuote::CsvUnclosedQuote(qint64 line)
    : PlainException(QStringLiteral("The quote opened on line %1 is never closed").arg(line)),
      line_(line) {}

QString decodeCsvFile(const QByteArray& bytes) {
    // The default flags drop a leading byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw PlainException(QStringLiteral("The file is not valid UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

namespace {

bool isComment(const QStringList& row) {
    const QString& first = row.first();
    qsizetype i = 0;
    while (i < first.size() && first.at(i).isSpace()) ++i;
    return i < first.size() && first.at(i) == QLatin1Char('#');
}

}  // namespace

QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    qint64 line = 1;           // of the character at i
    qint64 quoteOpenedOn = 0;  // while in quotes
    int lineEndsInQuotes = 0;
    const qsizetype n = text.size();
    const auto isLineEnd = [&](qsizetype i) {
        const QChar c = text.at(i);
        return c == QLatin1Char('\n') ||
               (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n')));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                cell += QLatin1Char('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
                quoteOpenedOn = line;
                lineEndsInQuotes = 0;
            }
        } else if (!inQuotes && c == QLatin1Char(',')) {
            row.append(cell);
            cell.clear();
        } else if (!inQuotes && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
            ++line;
        } else {
            cell += c;
            if (isLineEnd(i)) {
                ++line;
                if (inQuotes && ++lineEndsInQuotes > kMaxLineEndsInQuotes)
                    throw CsvUnclosedQuote(quoteOpenedOn);
            }
        }
    }
    if (inQuotes) throw CsvUnclosedQuote(quoteOpenedOn);
    row.append(cell);
    if (row.size() > 1 || !row.first().isEmpty()) rows.append(row);

    QList<QStringList> kept;
    kept.reserve(rows.size());
    for (QStringList& r : rows)
        if (!isComment(r)) kept.append(std::move(r));
    return kept;
}
