/*
 * Lays out a sale as an ESC/POS receipt and prepares the logo it carries. Text is folded to
 * printable ASCII before it reaches the generator, which throws on other characters, and amounts
 * carry the currency code in place of a symbol. The logo runs through its own chain, from stored
 * path to file to a trimmed, resized and greyed image, and a failure there leaves a receipt
 * without a logo. The layout function takes the finished image, so the slow reading can be done
 * separately from building the bytes.
 */
#include "core/printing/escpos_receipt_writer.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "core/assets/logo_image_guard.h"
#include "core/printing/escpos_generator.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"

namespace {

struct Fold {
    const char16_t* from;
    const char* to;
};

// Order matters: the Egyptian pound's "E£" goes before the lone "£".
const Fold kEscPosFolds[] = {
    {u"E£", "EGP "}, {u"MX$", "MXN "}, {u"AR$", "ARS "}, {u"CL$", "CLP "}, {u"CO$", "COP "},
    {u"€", "EUR "},  {u"£", "GBP "},   {u"¥", "JPY "},   {u"₦", "NGN "},   {u"₵", "GHS "},
    {u"₹", "INR "},  {u"₺", "TRY "},   {u"₽", "RUB "}, {u"₴", "UAH "},   {u"₪", "ILS "},
    {u"₨", "Rs "},   {u"৳", "BDT "},   {u"฿", "THB "},   {u"₱", "PHP "},   {u"₫", "VND "},
    {u"₩", "KRW "},  {u"×", "x"},      {u"–", "-"},      {u"—", "-"},      {u"’", "'"},
    {u"‘", "'"},     {u"“", "\""},     {u"”", "\""},     {u"\u00A0", " "}, {u"\u202F", " "},
};

// Known symbols are replaced first, then each UTF-16 unit still outside printable ASCII becomes a
// question mark: an accented letter gives one, an emoji stored as a surrogate pair gives two. Line
// feeds stay, as the generator accepts them.
QString _safeEscPosText(QString text) {
    for (const Fold& f : kEscPosFolds)
        text.replace(QString::fromUtf16(f.from), QString::fromLatin1(f.to));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u != '\n' && (u < 0x20 || u > 0x7E)) c = QLatin1Char('?');
    }
    return text;
}

QString _formatEscPosAmount(const ReceiptData& receipt, double amount) {
    // The stored code is tidied before use, so " usd " is passed on as the symbol "USD " and also
    // picks the number of decimals.
    const QString code = receipt.business.currency.trimmed().toUpper();
    return formatAmountWithSymbol(amount, code + QLatin1Char(' '), currencyFractionDigits(code));
}

QString _whenFmt(const QDateTime& time) {
    return formatEnglishDate(time, QStringLiteral("MMM d, yyyy HH:mm"));
}

bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

EscPosStyle style(EscPosAlign align, bool bold = false, int height = 1, int width = 1) {
    return EscPosStyle{bold, align, height, width};
}

QList<EscPosColumn> _summaryRow(const QString& caption, const QString& amount, bool bold = false) {
    // The widths 7 and 5 make up the 12 units that row() insists on; a change to one needs the
    // opposite change to the other.
    return {{_safeEscPosText(caption), 7, style(EscPosAlign::left, bold)},
            {_safeEscPosText(amount), 5, style(EscPosAlign::right, bold)}};
}

// The barcode data of a folded sale number in code set B, or none when the number does not
// fit them: the command counts its data in one byte, and the code set holds printable ASCII
// only (a line feed the fold keeps is none). A brace opens a function there (another code
// set, a shift), so one in the number is sent as the pair that stands for a brace itself.
std::optional<QByteArray> _code128SetB(const QString& number) {
    QByteArray data = QByteArrayLiteral("{B");
    for (const QChar c : number) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return std::nullopt;
        // "A{1" becomes "{BA{{1", six bytes. The limit is therefore tested after this loop, on the
        // length with the prefix and the doubled braces.
        data.append(c == QLatin1Char('{') ? "{{" : QByteArray(1, char(c.unicode())));
    }
    if (data.size() > EscPosGenerator::kMaxBarcodeBytes) return std::nullopt;
    return data;
}

// Weighted brightness from 0 to 255, cut to a whole number: pure red gives 0.299 * 255 = 76.
int luma(QRgb p) { return int(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)); }

// Averages each block of source pixels into one target pixel (box interpolation). Every
// source pixel is read about once, so the work follows the source's size, which the decoder's
// guard bounds.
QImage boxResize(const QImage& src, QSize target) {
    const int sw = src.width();
    const int sh = src.height();
    const int tw = target.width();
    const int th = target.height();
    QImage out(tw, th, QImage::Format_RGB32);
    for (int y = 0; y < th; ++y) {
        // The product is formed in 64 bits so that large sizes cannot overflow. Shrinking 5 rows
        // to 2 averages rows 0 to 1 and then rows 2 to 4, with no row left out or used twice.
        const int y0 = int(qint64(y) * sh / th);
        // When the target is larger than the source the range could be empty; at least one row is
        // taken, as with columns below, so n is never zero in the division. The start is always
        // below the source height, so the extra row stays inside the image.
        const int y1 = std::max(y0 + 1, int(qint64(y + 1) * sh / th));
        for (int x = 0; x < tw; ++x) {
            const int x0 = int(qint64(x) * sw / tw);
            const int x1 = std::max(x0 + 1, int(qint64(x + 1) * sw / tw));
            qint64 r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                // Reads pixels as 32-bit values, so the source must be in such a format; the RGB32
                // canvas of readEscPosLogo is.
                const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                for (int xx = x0; xx < x1; ++xx, ++n) {
                    r += qRed(line[xx]);
                    g += qGreen(line[xx]);
                    b += qBlue(line[xx]);
                }
            }
            out.setPixel(x, y, qRgb(int(r / n), int(g / n), int(b / n)));
        }
    }
    return out;
}

// Cuts away the outer rows and columns that are all the colour of the top-left pixel.
// Returns a null image when nothing is left.
QImage trimmed(const QImage& img) {
    // The corner pixel sets the border colour, and the match is exact: a border with slight noise
    // stays. The image must have at least one pixel.
    const QRgb bg = img.pixel(0, 0);
    int top = 0, bottom = img.height() - 1, left = 0, right = img.width() - 1;
    // Both tests read the bounds by reference, so columns are later checked only over the rows
    // that were kept.
    auto rowPlain = [&](int y) {
        for (int x = left; x <= right; ++x)
            if (img.pixel(x, y) != bg) return false;
        return true;
    };
    auto colPlain = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (img.pixel(x, y) != bg) return false;
        return true;
    };
    while (top <= bottom && rowPlain(top)) ++top;
    while (bottom >= top && rowPlain(bottom)) --bottom;
    // If a row survives, it holds a pixel of another colour, so the column loops below must stop
    // at one too and the copy is never empty.
    if (top > bottom) return {};
    while (left <= right && colPlain(left)) ++left;
    while (right >= left && colPlain(right)) --right;
    return img.copy(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

std::optional<QString> escPosLogoFile(const std::optional<QString>& logoPath,
                                      ReceiptTemplate receiptTemplate,
                                      const ReceiptAssetLocator& assets) {
    // Decided before the path is looked at, so the minimal template costs no file lookup.
    if (receiptTemplate == ReceiptTemplate::minimal) return std::nullopt;
    if (!logoPath || logoPath->trimmed().isEmpty()) return std::nullopt;
    try {
        return assets.resolve(logoPath);
    } catch (const std::exception&) {
        // A reference that cannot be resolved means no logo, not a failed receipt.
        return std::nullopt;
    }
}

std::optional<QImage> readEscPosLogo(const QString& file, PrinterPaperSize paper) {
    try {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QString refusal;
        const QImage decoded = decodeLogoImage(f.readAll(), &refusal);
        if (!refusal.isEmpty()) qInfo().noquote() << QStringLiteral("Receipt ") + refusal;
        if (decoded.isNull()) return std::nullopt;

        // Painting onto white gives transparent parts the colour of the paper, and the fixed
        // format suits the direct pixel access further down.
        QImage canvas(decoded.size(), QImage::Format_RGB32);
        canvas.fill(QColor(255, 255, 255));
        {
            // The inner block ends the painter before the canvas is read.
            QPainter p(&canvas);
            p.drawImage(0, 0, decoded);
        }
        const QImage cut = trimmed(canvas);
        if (cut.isNull()) return std::nullopt;

        // Trimming comes before fitting, so a wide plain margin does not shrink the visible part
        // of the logo.
        QImage sized = boxResize(cut, fittedLogoSize(cut.size(), escPosLogoBox(paper)));
        for (int y = 0; y < sized.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(sized.scanLine(y));
            for (int x = 0; x < sized.width(); ++x) {
                const int v = luma(line[x]);
                // Draws the levels close to the middle: 0 becomes 107 and 255 becomes 147. The
                // generator sets a dot below 128, so with this rounding a brightness up to 130
                // prints black and 131 stays blank.
                const double c = ((v / 255.0 - 0.5) * 0.16 + 0.5) * 255.0;
                const int level = int(std::clamp(c, 0.0, 255.0));
                line[x] = qRgb(level, level, level);
            }
        }
        return sized;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QSize escPosLogoBox(PrinterPaperSize paper) {
    // Both widths are below the line widths used for the receipt, 384 and 576 dots, and are
    // multiples of 8, so a logo of full box width needs no padding bits.
    const int width = paper == PrinterPaperSize::mm58 ? 240 : 400;
    return {width, width};
}

namespace {

// The logo of the stored path read on the calling thread, as a receipt built at once needs it.
std::optional<QImage> _loadEscPosLogo(const std::optional<QString>& path, PrinterPaperSize paper,
                                      ReceiptTemplate receiptTemplate,
                                      const ReceiptAssetLocator& assets) {
    // The file reference is settled first, and without one nothing is opened.
    const std::optional<QString> file = escPosLogoFile(path, receiptTemplate, assets);
    return file ? readEscPosLogo(*file, paper) : std::nullopt;
}

}  // namespace

QByteArray buildReceiptEscPosBytes(const ReceiptData& r, const std::optional<QString>& logoPath,
                                   PrinterPaperSize paper, ReceiptTemplate receiptTemplate,
                                   const ReceiptAssetLocator& assets) {
    return buildReceiptEscPosBytesWithLogo(
        r, _loadEscPosLogo(logoPath, paper, receiptTemplate, assets), paper, receiptTemplate);
}

QByteArray buildReceiptEscPosBytesWithLogo(const ReceiptData& r, const std::optional<QImage>& logo,
                                           PrinterPaperSize paper,
                                           ReceiptTemplate receiptTemplate) {
    const bool minimal = receiptTemplate == ReceiptTemplate::minimal;
    const bool wide = paper == PrinterPaperSize::mm80;
    // At 12 dots a character this gives 48 characters a line on the wide roll and 32 on the narrow
    // one.
    EscPosGenerator gen(wide ? 576 : 384);
    const auto fold = _safeEscPosText;
    const auto amount = [&](double v) { return _formatEscPosAmount(r, v); };
    // Free text goes through this helper, which folds it; the separators are plain ASCII and go
    // straight to the generator.
    const auto line = [&](const QString& text, const EscPosStyle& s) { gen.text(fold(text), s); };
    const auto sep = [&] { gen.text(QString(gen.charsPerLine(), QLatin1Char('-'))); };
    const auto strongSep = [&] { gen.text(QString(gen.charsPerLine(), QLatin1Char('='))); };
    const auto gap = [&] {
        if (!minimal) gen.feed();
    };
    const EscPosAlign headerAlign = minimal ? EscPosAlign::left : EscPosAlign::center;

    gen.initialise();

    if (!minimal && logo) {
        // image() checks the size before it writes, so a refused logo leaves no partial command in
        // the stream and the receipt goes on without it.
        try {
            gen.image(*logo);
            gen.feed();
        } catch (const std::exception& e) {
            qDebug().noquote() << "Logo loading failed: " + QString::fromUtf8(e.what());
        }
    }

    if (minimal) {
        line(r.business.name, style(EscPosAlign::left, true));
    } else {
        // Double width halves the room: 24 characters a line on the wide roll, 16 on the narrow
        // one.
        line(r.business.name, style(EscPosAlign::center, true, 2, 2));
        gen.feed();
    }
    if (!blank(r.business.address)) {
        // Each address line is sent by itself, so that it is trimmed and aligned alone and empty
        // lines use no paper.
        for (const QString& part : r.business.address->split(QLatin1Char('\n'))) {
            const QString t = part.trimmed();
            if (!t.isEmpty()) line(t, style(headerAlign));
        }
    }
    if (!blank(r.business.phone)) line(r.business.phone->trimmed(), style(headerAlign));
    sep();

    line(r.labels.saleNumber + formatSaleIdForDisplay(r.saleNumber),
         style(EscPosAlign::center, true));
    line(_whenFmt(r.dateTime), style(EscPosAlign::center));
    if (!blank(r.cashierName))
        line(r.labels.cashier + QStringLiteral(": ") + r.cashierName->trimmed(),
             style(EscPosAlign::center));
    sep();

    for (const ReceiptLine& item : r.lines) {
        line(item.name, style(EscPosAlign::left, true));
        // On the narrow roll the left column holds 18 characters and the right 12, on the wide
        // roll 27 and 19. Longer text continues below in its own column.
        gen.row(
            {{fold(QString::number(item.quantity) + QStringLiteral(" x ") + amount(item.unitPrice)),
              7, style(EscPosAlign::left)},
             {fold(amount(item.lineTotal)), 5, style(EscPosAlign::right)}});
        gap();
    }
    strongSep();

    gen.row(_summaryRow(r.labels.subtotal, amount(r.subtotal)));
    // Discount, service charge and tax appear only above zero. The discount is held as a positive
    // amount, so the minus sign is added here.
    if (r.discount > 0)
        gen.row(_summaryRow(r.labels.discount, QStringLiteral("-") + amount(r.discount)));
    if (r.serviceCharge > 0) gen.row(_summaryRow(r.labels.serviceCharge, amount(r.serviceCharge)));
    if (r.tax > 0) gen.row(_summaryRow(r.labels.tax, amount(r.tax)));
    // Only the height grows, so the columns hold as many characters as at normal size.
    const int totalHeight = wide ? 2 : 1;
    // The split of 4 and 8 gives the amount more room than the other rows do: 20 characters on the
    // narrow roll.
    gen.row({{fold(r.labels.total.toUpper()), 4, style(EscPosAlign::left, true, totalHeight)},
             {fold(amount(r.total)), 8, style(EscPosAlign::right, true, totalHeight)}});
    strongSep();

    // The margin keeps a tiny remainder of floating-point sums, such as 0.004, from printing as a
    // debt.
    if (r.balanceDue > 0.005) {
        gap();
        gen.row(_summaryRow(r.labels.paid, amount(r.paid)));
        gen.row(_summaryRow(r.labels.balanceDue, amount(r.balanceDue), true));
    }
    gap();
    line(r.labels.payment.toUpper(), style(EscPosAlign::center, true));
    // Without separate payments the receipt names the method alone, with no amount beside it.
    if (!r.payments || r.payments->isEmpty()) {
        line(r.paymentMethod, style(EscPosAlign::left));
    } else {
        for (const ReceiptPaymentLine& p : *r.payments)
            gen.row({{fold(p.methodName), 7, style(EscPosAlign::left)},
                     {fold(amount(p.amount)), 5, style(EscPosAlign::right)}});
    }
    if (r.refundedAt) {
        gap();
        line(r.labels.refunded.toUpper() + QLatin1Char(' ') + _whenFmt(*r.refundedAt),
             style(EscPosAlign::center, true));
    }
    const QString display = formatSaleIdForDisplay(r.saleNumber);
    // A number shorter than two characters gets neither a barcode nor this text line; it still
    // stands in the heading above.
    if (display.size() >= 2) {
        gap();
        // Folding has already replaced characters the code set lacks, so the plain text line is
        // used when a line feed remains or the data are too long.
        if (const std::optional<QByteArray> data = _code128SetB(fold(display)))
            gen.barcode128(*data);
        else
            line(display, style(EscPosAlign::center));
    }
    gap();
    line(r.labels.thankYou, style(EscPosAlign::center));
    line(r.labels.poweredBy, style(EscPosAlign::center));
    // The cut comes last, since it also feeds the footer out.
    gen.cut();
    return gen.bytes();
}
