#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

enum class EscPosAlign { left, center, right };

struct EscPosStyle {
    bool bold = false;
    EscPosAlign align = EscPosAlign::left;
    int height = 1;  // 1 or 2
    int width = 1;   // 1 or 2
    bool operator==(const EscPosStyle&) const = default;
};

struct EscPosColumn {
    QString text;   // printable ASCII only
    int width = 1;  // in twelfths of the line
    EscPosStyle style;
};

// Writes ESC/POS commands for the printer's default font (12 dots per character at
// normal width). Remembers the current style and emits only what changes.
class EscPosGenerator {
public:
    explicit EscPosGenerator(int lineDots);

    int lineDots() const { return lineDots_; }
    int charsPerLine() const { return lineDots_ / 12; }

    void initialise();
    void text(const QString& text, const EscPosStyle& style = {});
    void feed(int lines = 1);
    // Columns whose widths add up to 12; text longer than a column continues on
    // further rows in the same column.
    void row(QList<EscPosColumn> columns);
    // Raster image, centred; a width that is not a multiple of 8 is padded with blank dots.
    // std::invalid_argument, before any byte is written, for an empty image or one whose
    // bytes per row or height do not fit the command's 16-bit fields: the printer would read
    // the rest of the picture as commands.
    void image(const QImage& image);
    // std::invalid_argument, before any byte is written, for more than kMaxBarcodeBytes of
    // data, which the command counts in one byte.
    void barcode128(const QByteArray& data);
    static constexpr int kMaxBarcodeBytes = 255;
    static constexpr int kMaxRasterField = 0xFFFF;
    void cut();

    const QByteArray& bytes() const { return bytes_; }

    // Dot position of twelfth-boundary k of the line.
    int boundary(int k) const;
    int columnCapacity(int fromUnit, int toUnit, const EscPosStyle& style) const;

private:
    void styleStep(const EscPosStyle& style);
    void position(int dots);

    int lineDots_;
    EscPosStyle current_;
    QByteArray bytes_;
};
