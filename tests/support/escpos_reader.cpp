/*
 * Walks an ESC/POS byte stream once from front to back and rebuilds the lines a printer would put
 * on paper. Style commands only change the current state; printable bytes and ESC $ add segments
 * to the line in progress, and a line feed closes it. Images, barcodes and cuts become lines of
 * their own and are refused while a text line is open. An unknown, truncated or out-of-range
 * command throws, so a document comes back only when the whole stream was understood.
 */
#include "support/escpos_reader.h"

#include <stdexcept>

namespace {

// CODE128 data as the command takes them: bytes 0 to 127, and a brace always opens a
// two-byte function ("{A", "{B", "{C" code sets, "{S" shift, "{1" to "{4", "{{" a brace).
void checkCode128(const QByteArray& data) {
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (uchar(data[i]) > 127) throw std::runtime_error("CODE128 data byte above 127");
        if (data[i] != '{') continue;
        // The end is tested first, so a brace as the last byte is refused without reading past the
        // data.
        if (i + 1 == data.size() || !QByteArray("ABCS1234{").contains(data[i + 1]))
            throw std::runtime_error("CODE128 brace that opens no function");
        // Skips the function's second byte: in "{{A" the second brace belongs to the pair, and "A"
        // is then checked as plain data.
        ++i;
    }
}

}  // namespace

QString EscPosLine::text() const {
    QString out;
    for (const auto& s : segments) out += s.text;
    return out;
}

// A column set with ESC $ but given no text still counts, as an empty string.
QStringList EscPosLine::columns() const {
    QStringList out;
    for (const auto& s : segments) out << s.text;
    return out;
}

// Columns are compared joined without a separator: "Tea" and "2.50" are found as "Tea2.50". The
// kind is tested because images, barcodes, cuts and blanks also have an empty text and would match
// a search for "".
int EscPosDocument::find(const QString& text) const {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].kind == EscPosLine::Kind::text && lines[i].text() == text) return i;
    return -1;
}

// Gives exactly one entry per line, so an index from find fits this list too.
QStringList EscPosDocument::texts() const {
    QStringList out;
    for (const auto& l : lines) {
        switch (l.kind) {
            case EscPosLine::Kind::text:
                out << l.text();
                break;
            case EscPosLine::Kind::blank:
                out << QString();
                break;
            case EscPosLine::Kind::image:
                out << QStringLiteral("<image>");
                break;
            case EscPosLine::Kind::barcode:
                out << QStringLiteral("<barcode>");
                break;
            case EscPosLine::Kind::cut:
                out << QStringLiteral("<cut>");
                break;
        }
    }
    return out;
}

EscPosDocument readEscPos(const QByteArray& b) {
    EscPosDocument doc;
    // These starting styles are the ones ESC @ goes back to.
    char align = 'L';
    bool bold = false;
    int height = 1, width = 1;
    EscPosLine current;
    bool open = false;  // a text line has started
    // Must run before bytes after the command byte are read: it checks that n bytes from i on
    // exist.
    const auto need = [&](int i, int n) {
        if (i + n > b.size()) throw std::runtime_error("truncated ESC/POS command");
    };
    // Plain char may be signed; without the cast, bytes above 127 could come out negative in sizes
    // and comparisons.
    const auto u = [&](int i) { return static_cast<unsigned char>(b[i]); };
    const auto segment = [&](int pos) {
        EscPosSegment s;
        s.position = pos;
        s.align = align;
        s.bold = bold;
        s.height = height;
        s.width = width;
        current.segments.append(s);
        open = true;
    };
    const auto flushNonText = [&](EscPosLine line) {
        if (open) throw std::runtime_error("image, barcode or cut inside a text line");
        doc.lines.append(std::move(line));
    };

    // The loop header does not advance i: each branch steps over its whole command or throws.
    for (int i = 0; i < b.size();) {
        const unsigned char c = u(i);
        if (c == 0x1B) {
            need(i, 2);
            const char cmd = b[i + 1];
            if (cmd == '@') {
                align = 'L', bold = false, height = width = 1;
                ++doc.initialiseCount;
                i += 2;
            } else if (cmd == 'a') {
                need(i, 3);
                // Takes the number as a raw byte or as a digit: 1 and '1' (0x31) both centre.
                const int n = u(i + 2) >= '0' ? u(i + 2) - '0' : u(i + 2);
                if (n < 0 || n > 2) throw std::runtime_error("ESC a outside 0 to 2");
                align = "LCR"[n];
                i += 3;
            } else if (cmd == 'E') {
                need(i, 3);
                // Unlike ESC a, only the raw bytes count here; the digit '1' is refused.
                if (u(i + 2) > 1) throw std::runtime_error("ESC E other than 0 or 1");
                bold = u(i + 2) != 0;
                i += 3;
            } else if (cmd == '$') {
                need(i, 4);
                // The low byte comes first: 0x2C 0x01 is dot 300. A new segment starts even in the
                // middle of a line, which is what splits a line into columns.
                segment(u(i + 2) | (u(i + 3) << 8));
                i += 4;
            } else {
                throw std::runtime_error("unknown ESC command");
            }
        } else if (c == 0x1D) {
            need(i, 2);
            const char cmd = b[i + 1];
            if (cmd == '!') {
                need(i, 3);
                if ((u(i + 2) & 0x0F) > 7 || (u(i + 2) >> 4) > 7)
                    throw std::runtime_error("GS ! size outside 1 to 8");
                // The low half of the byte holds height less one, the high half width less one:
                // 0x10 is double width at normal height.
                height = (u(i + 2) & 0x0F) + 1;
                width = (u(i + 2) >> 4) + 1;
                i += 3;
            } else if (cmd == 'v') {
                need(i, 8);
                if (b[i + 2] != '0' || u(i + 3) != 0)
                    throw std::runtime_error("GS v other than GS v 0 in normal mode");
                EscPosLine img;
                img.kind = EscPosLine::Kind::image;
                img.align = align;
                img.imageBytesPerRow = u(i + 4) | (u(i + 5) << 8);
                img.imageHeight = u(i + 6) | (u(i + 7) << 8);
                const int n = img.imageBytesPerRow * img.imageHeight;
                // mid() would quietly return fewer bytes for a cut-off image, so the length is
                // checked first.
                need(i + 8, n);
                img.imageData = b.mid(i + 8, n);
                flushNonText(img);
                i += 8 + n;
            } else if (cmd == 'H') {
                // A barcode is read as one run: GS H, an optional GS h, then GS k. Another command
                // in between throws, and so does a GS h or GS k without the GS H before it.
                need(i, 3);
                EscPosLine bc;
                bc.kind = EscPosLine::Kind::barcode;
                bc.barcodeTextPosition = u(i + 2) >= '0' ? u(i + 2) - '0' : u(i + 2);
                if (bc.barcodeTextPosition > 3) throw std::runtime_error("GS H outside 0 to 3");
                i += 3;
                if (i + 3 <= b.size() && u(i) == 0x1D && b[i + 1] == 'h') {
                    bc.barcodeHeight = u(i + 2);
                    // A height of 0 is refused, so barcodeHeight 0 in the result can only mean
                    // that no GS h was sent.
                    if (bc.barcodeHeight == 0) throw std::runtime_error("GS h of 0 dots");
                    i += 3;
                }
                need(i, 4);
                if (u(i) != 0x1D || b[i + 1] != 'k' || u(i + 2) != 73)
                    throw std::runtime_error("expected GS k 73");
                const int n = u(i + 3);
                if (n < 2) throw std::runtime_error("GS k 73 with fewer than 2 data bytes");
                need(i + 4, n);
                bc.barcodeData = b.mid(i + 4, n);
                checkCode128(bc.barcodeData);
                bc.align = align;
                flushNonText(bc);
                i += 4 + n;
            } else if (cmd == 'V') {
                need(i, 3);
                // The forms without a feed byte after them.
                if (u(i + 2) != '0' && u(i + 2) != 0 && u(i + 2) != '1' && u(i + 2) != 1)
                    throw std::runtime_error("GS V other than a plain full or partial cut");
                EscPosLine cut;
                cut.kind = EscPosLine::Kind::cut;
                flushNonText(cut);
                i += 3;
            } else {
                throw std::runtime_error("unknown GS command");
            }
        } else if (c == 0x1C) {
            need(i, 2);
            if (b[i + 1] != '.') throw std::runtime_error("unknown FS command");
            ++doc.styleEndCount;
            i += 2;
        } else if (c == 0x0A) {
            // Style commands alone do not open a line, so an alignment change followed by a line
            // feed still gives a blank one.
            if (open) {
                current.kind = EscPosLine::Kind::text;
                doc.lines.append(current);
            } else {
                EscPosLine blankLine;
                blankLine.kind = EscPosLine::Kind::blank;
                doc.lines.append(blankLine);
            }
            // Only the line starts afresh; alignment, weight and size carry over to the next one,
            // as on a printer.
            current = EscPosLine();
            open = false;
            ++i;
        } else if (c >= 0x20 && c <= 0x7E) {
            // Text with no ESC $ before it on its line gets position -1.
            if (!open) segment(-1);
            current.segments.back().text += QChar(c);
            // A style change inside a segment would be lost; record it as it stands.
            current.segments.back().bold = bold;
            current.segments.back().align = align;
            current.segments.back().height = height;
            current.segments.back().width = width;
            ++i;
        } else {
            // Tabs, carriage returns and the bytes of UTF-8 letters end up here.
            throw std::runtime_error("byte outside printable ASCII in text");
        }
    }
    if (open) throw std::runtime_error("text line without line feed at the end");
    return doc;
}
