/*
 * Cuts a multipart/form-data body into its parts in one pass from front to back.
 * parseMultipartForm takes the boundary from the content type, lets readPartHeaders read each
 * part's head, and copies the bytes up to the next boundary as its data. A break in the framing or
 * a part without a name rejects the whole body, so callers never get half a form. multipartField
 * then searches the finished list.
 */
#include "multipart_form.h"

#include <QList>

namespace {

// Removes one pair of quotes. The size test keeps a lone quote character from counting as both the
// opening and the closing one.
QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

// The value of one parameter of a header value such as `form-data; name="file"`.
std::optional<QByteArray> headerParameter(const QByteArray& headerValue, const QByteArray& key) {
    const QList<QByteArray> pieces = headerValue.split(';');
    // Piece 0 is the value itself, such as form-data, so parameters start at 1.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0) continue;
        // Splitting at the first equals sign keeps later ones in the value: boundary=a=b gives
        // "a=b". The whole key is compared, so "filename" is not taken for "name".
        if (piece.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            return unquoted(piece.mid(eq + 1));
        }
    }
    return std::nullopt;
}

// Fails on a line without a colon and on a head that gives no name. Splitting at the line feed
// leaves a carriage return, which trimming removes.
bool readPartHeaders(const QByteArray& head, MultipartPart& part) {
    bool named = false;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon < 0) return false;
        const QByteArray key = trimmed.left(colon).trimmed();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (key.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
            const auto name = headerParameter(value, "name");
            if (!name) return false;
            part.name = *name;
            // Stays none without the parameter, which keeps a plain field apart from a file sent
            // with an empty name.
            part.filename = headerParameter(value, "filename");
            named = true;
        } else if (key.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            part.contentType = value;
        }
    }
    return named;
}

}  // namespace

std::optional<std::vector<MultipartPart>> parseMultipartForm(const QByteArray& contentType,
                                                             const QByteArray& body) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return std::nullopt;
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    // The line break before a boundary belongs to the boundary, not to the data. Data that itself
    // ends in a line break keeps it, because only the last one is taken off.
    const QByteArray separator = "\r\n" + delimiter;

    // Looks for the boundary without a line break before it, since the first one may open the
    // body. Text ahead of it is skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) return std::nullopt;
    pos += delimiter.size();
    std::vector<MultipartPart> parts;
    while (true) {
        // `pos` stands just behind a boundary here: two dashes end the form, a line break starts
        // another part, and anything else is an error.
        if (body.mid(pos, 2) == "--") return parts;
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) return std::nullopt;
        MultipartPart part;
        if (!readPartHeaders(body.mid(pos, headEnd - pos), part)) return std::nullopt;
        const qsizetype dataStart = headEnd + 4;
        // An empty part has its separator right at dataStart, which gives empty data.
        const qsizetype dataEnd = body.indexOf(separator, dataStart);
        if (dataEnd < 0) return std::nullopt;
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.push_back(std::move(part));
        pos = dataEnd + separator.size();
    }
}

std::optional<QByteArray> multipartField(const std::vector<MultipartPart>& parts,
                                         const QByteArray& name) {
    for (const MultipartPart& part : parts) {
        if (part.name == name) return part.data;
    }
    return std::nullopt;
}
