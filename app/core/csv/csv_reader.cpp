#include "core/csv/csv_reader.h"

#include <QStringDecoder>
#include <vector>

#include "core/utils/utf8_text.h"

CsvUnclosedQuote::CsvUnclosedQuote(qint64 line)
    : PlainException(QStringLiteral("The quote opened on line %1 is never closed").arg(line)),
      line_(line) {}

namespace {

// The bytes checked at a time: small beside a file at the import's limit, large enough that
// the check runs at the decoder's speed.
constexpr qsizetype kCheckedSlice = 1 << 20;

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Where a slice of `text` that starts at `from` may end at `end` or before it without cutting
// a character in two: before the first byte of the character that `end` falls into.
qsizetype characterBoundary(QByteArrayView text, qsizetype from, qsizetype end) {
    if (end >= text.size()) return text.size();
    qsizetype at = end;
    // A character is at most four bytes: its lead byte and up to three that continue it.
    while (at > from && end - at < 3 && (uchar(text.at(at)) & 0xC0) == 0x80) --at;
    return at > from ? at : end;
}

}  // namespace

QByteArrayView csvFileText(const QByteArray& bytes) {
    QByteArrayView text(bytes);
    // The file's own mark, once; a second one is the text's first character.
    if (text.startsWith(kByteOrderMark)) text = text.sliced(3);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> decoded(size_t(decoder.requiredSpace(kCheckedSlice)));
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = characterBoundary(text, from, from + kCheckedSlice);
        decoder.appendToBuffer(decoded.data(), text.sliced(from, end - from));
        if (decoder.hasError())
            throw PlainException(QStringLiteral("The file is not valid UTF-8 text"));
        from = end;
    }
    return text;
}

QString decodeCsvFile(const QByteArray& bytes) { return utf8Text(csvFileText(bytes)); }

namespace {

bool isComment(const QStringList& row) {
    const QString& first = row.first();
    qsizetype i = 0;
    while (i < first.size() && first.at(i).isSpace()) ++i;
    return i < first.size() && first.at(i) == QLatin1Char('#');
}

}  // namespace

bool CsvRowReader::readRow(QStringList* row) {
    if (ended_) return false;
    const char* const d = text_.data();
    const qsizetype n = text_.size();
    QByteArray cell;
    bool inQuotes = false;
    qint64 quoteOpenedOn = 0;  // while in quotes
    int lineEndsInQuotes = 0;
    // The bytes since the last quote, comma or line end belong to the cell as they stand.
    qsizetype run = at_;
    const auto takeRun = [&] {
        if (row) cell.append(d + run, at_ - run);
    };
    const auto endCell = [&] {
        if (row) {
            row->append(utf8Text(cell));
            cell.clear();
        }
    };
    if (row) row->clear();
    while (at_ < n) {
        const char c = d[at_];
        if (c == '"') {
            takeRun();
            if (inQuotes && at_ + 1 < n && d[at_ + 1] == '"') {
                if (row) cell.append('"');
                at_ += 2;
            } else {
                inQuotes = !inQuotes;
                quoteOpenedOn = line_;
                lineEndsInQuotes = 0;
                ++at_;
            }
            run = at_;
        } else if (c == '\n' || c == '\r') {
            const bool pair = c == '\r' && at_ + 1 < n && d[at_ + 1] == '\n';
            if (!inQuotes) {
                takeRun();
                endCell();
                at_ += pair ? 2 : 1;
                ++line_;
                return true;
            }
            // Inside quotes the line end belongs to the cell; the pair counts as one line.
            if (!pair) {
                ++line_;
                if (++lineEndsInQuotes > kMaxLineEndsInQuotes)
                    throw CsvUnclosedQuote(quoteOpenedOn);
            }
            ++at_;
        } else if (c == ',' && !inQuotes) {
            takeRun();
            endCell();
            run = ++at_;
        } else {
            ++at_;
        }
    }
    ended_ = true;
    if (inQuotes) throw CsvUnclosedQuote(quoteOpenedOn);
    takeRun();
    endCell();
    // A final line end adds no empty row. Without cells made there is nothing to hand on.
    return row && (row->size() > 1 || !row->first().isEmpty());
}

bool CsvRowReader::next(QStringList& row) {
    while (readRow(&row)) {
        if (!isComment(row)) return true;
    }
    return false;
}

void CsvRowReader::checkToEnd() {
    while (readRow(nullptr)) {
    }
}

QList<QStringList> parseCsv(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    CsvRowReader reader(utf8);
    QList<QStringList> rows;
    QStringList row;
    while (reader.next(row)) rows.append(row);
    return rows;
}
