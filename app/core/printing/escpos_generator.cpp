/*
 * Builds an ESC/POS byte stream in memory, one command after another, for the caller to fetch with
 * bytes(). Text, rows, images and barcodes pass through styleStep, which compares the wanted style
 * with the one last sent, so current_ must mirror the printer's state. initialise() brings the two
 * into step and belongs at the start of a stream. Horizontal places are counted in dots, on a grid
 * of twelve units per line.
 */
#include "core/printing/escpos_generator.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;
constexpr int kColumnGap = 5;  // dots kept free before a column's right boundary

int charDots(const EscPosStyle& s) { return 12 * s.width; }

// Throws on anything but printable ASCII and line feeds, so callers fold their text beforehand.
QByteArray encode(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u != '\n' && (u < 0x20 || u > 0x7E))
            throw std::invalid_argument("ESC/POS text must be printable ASCII");
    }
    return text.toLatin1();
}

}  // namespace

EscPosGenerator::EscPosGenerator(int lineDots) : lineDots_(lineDots) {}

void EscPosGenerator::initialise() {
    bytes_.append(ESC).append('@');
    // ESC @ puts the printer back to its defaults, so the remembered style must go back too;
    // otherwise styleStep would leave out commands that are needed.
    current_ = EscPosStyle{};
}

void EscPosGenerator::styleStep(const EscPosStyle& s) {
    if (s.align != current_.align)
        bytes_.append(ESC).append('a').append(char('0' + static_cast<int>(s.align)));
    if (s.bold != current_.bold) bytes_.append(ESC).append('E').append(char(s.bold ? 1 : 0));
    // One byte carries both sizes, height in the low half and width in the high half: double
    // height and double width give 1 + 16 = 17.
    if (s.height != current_.height || s.width != current_.width)
        bytes_.append(GS).append('!').append(char((s.height - 1) + 16 * (s.width - 1)));
    bytes_.append(FS).append('.');
    current_ = s;
}

void EscPosGenerator::position(int dots) {
    // The position goes out low byte first: 300 dots become 0x2C, 0x01.
    bytes_.append(ESC).append('$').append(char(dots & 0xFF)).append(char((dots >> 8) & 0xFF));
}

void EscPosGenerator::text(const QString& text, const EscPosStyle& style) {
    // Encoded before the first append, so refused text leaves the stream unchanged.
    const QByteArray encoded = encode(text);
    position(0);
    styleStep(style);
    bytes_.append(encoded).append(LF);
}

void EscPosGenerator::feed(int lines) {
    for (int i = 0; i < lines; ++i) bytes_.append(LF);
}

// On a 384-dot line boundary 7 is 7 * 384 / 12 - 1 = 223, and boundary 12 is 383, the last dot.
int EscPosGenerator::boundary(int k) const { return k == 0 ? 0 : k * lineDots_ / 12 - 1; }

// Uses the same arithmetic as row(): units 0 to 7 of a 384-dot line span 218 dots after the gap,
// which hold 18 characters at normal width.
int EscPosGenerator::columnCapacity(int fromUnit, int toUnit, const EscPosStyle& style) const {
    const int a = boundary(fromUnit);
    const int b = boundary(toUnit) - kColumnGap;
    return (b - a) / charDots(style);
}

void EscPosGenerator::row(QList<EscPosColumn> columns) {
    int total = 0;
    for (const auto& c : columns) total += c.width;
    if (total != 12) throw std::invalid_argument("ESC/POS row widths must add up to 12");

    bool more = true;
    // Each pass prints one line and carries what did not fit into the next. A text of 25
    // characters in a column for 18 prints 18, then 7.
    while (more) {
        more = false;
        QList<EscPosColumn> next;
        int unit = 0;
        for (EscPosColumn& col : columns) {
            const int a = boundary(unit);
            const int b = boundary(unit + col.width) - kColumnGap;
            const int c = charDots(col.style);
            const int capacity = (b - a) / c;
            // The remainder keeps its width and style even when its text is empty, so the columns
            // beside it hold their place on the following lines.
            EscPosColumn rest{QString(), col.width, col.style};
            QString shown = col.text;
            if (shown.size() > capacity) {
                rest.text = shown.mid(capacity);
                shown = shown.left(capacity);
                more = true;
            }
            const QByteArray encoded = encode(shown);
            const double t = encoded.size();
            double start = a;
            // For units 7 to 12 of 384 dots the right edge is 383 - 5 = 378, so 8 characters start
            // at 378 - 96 = 282.
            if (col.style.align == EscPosAlign::right)
                start = b - t * c;
            else if (col.style.align == EscPosAlign::center)
                start = a + (b - a) / 2.0 - t * c / 2.0;
            position(std::max(0L, std::lround(start)));
            styleStep(col.style);
            bytes_.append(encoded);
            next.append(rest);
            unit += col.width;
        }
        bytes_.append(LF);
        columns = next;
    }
}

void EscPosGenerator::image(const QImage& source) {
    const int w = source.width();
    const int h = source.height();
    const int rowBytes = (w + 7) / 8;
    if (w <= 0 || h <= 0 || rowBytes > kMaxRasterField || h > kMaxRasterField)
        throw std::invalid_argument("ESC/POS raster image does not fit the command's fields");
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    EscPosStyle centre;
    centre.align = EscPosAlign::center;
    styleStep(centre);
    bytes_.append(GS).append('v').append('0').append(char(0));
    bytes_.append(char(rowBytes & 0xFF)).append(char((rowBytes >> 8) & 0xFF));
    bytes_.append(char(h & 0xFF)).append(char((h >> 8) & 0xFF));
    for (int y = 0; y < h; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int xb = 0; xb < rowBytes; ++xb) {
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = xb * 8 + bit;
                // Levels 0 to 127 set a dot, the leftmost pixel in the highest bit. The test on x
                // keeps the padding blank and stops reads past the row's pixels.
                if (x < w && 255 - line[x] > 127) byte |= uchar(0x80 >> bit);
            }
            bytes_.append(char(byte));
        }
    }
}

void EscPosGenerator::barcode128(const QByteArray& data) {
    if (data.size() > kMaxBarcodeBytes)
        throw std::invalid_argument("ESC/POS barcode data do not fit the command's length");
    EscPosStyle centre;
    centre.align = EscPosAlign::center;
    styleStep(centre);
    bytes_.append(GS).append('H').append(char(2));
    bytes_.append(GS).append('h').append(char(72));
    // The length byte tells the printer where the data end. The data go out as given, so the
    // caller supplies the code set prefix.
    bytes_.append(GS).append('k').append(char(73)).append(char(data.size()));
    bytes_.append(data);
}

void EscPosGenerator::cut() {
    // The feed moves the last printed line on before the paper is cut.
    feed(5);
    bytes_.append(GS).append('V').append('0');
}
