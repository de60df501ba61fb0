/*
 * Turns receipt data into a one-page PDF as long as its content. A logo path is resolved, read,
 * checked and scaled; the chosen template turns receipt and picture into a list of nodes;
 * ReceiptDocument stacks these in a column, measures it once and paints it, on the PDF writer or
 * on a painter given by the caller. The logo steps can also be called one by one, with the
 * finished picture passed to buildReceiptDocumentWithLogo. The text helpers serve the template
 * files as well, and the body of the classic look is built here.
 */
#include "ui/receipt_templates/receipt_pdf_document.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>

#include "core/assets/logo_image_guard.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"
#include "ui/receipt_templates/classic_receipt_template.h"
#include "ui/receipt_templates/minimal_receipt_template.h"
#include "ui/receipt_templates/modern_receipt_template.h"

namespace {

// One replacement: from is searched as UTF-16, and to is plain ASCII, so it reads correctly
// through fromLatin1.
struct Fold {
    const char16_t* from;
    const char* to;
};

// Order matters where one mark contains another. "E£" stands before "£", so "E£50" becomes "EGP
// 50"; with "£" first it would end as "EGBP 50". A longer mark must stay ahead of the marks inside
// it.
const Fold kPdfFolds[] = {
    {u"E£", "EGP "}, {u"MX$", "MXN "}, {u"AR$", "ARS "}, {u"CL$", "CLP "}, {u"CO$", "COP "},
    {u"₦", "NGN "},  {u"₵", "GHS "},   {u"₹", "INR "},   {u"₺", "TRY "},   {u"₽", "RUB "},
    {u"₴", "UAH "},  {u"₪", "ILS "},   {u"₨", "Rs "},    {u"৳", "BDT "},   {u"฿", "THB "},
    {u"₱", "PHP "},  {u"₫", "VND "},   {u"₩", "KRW "},   {u"€", "EUR "},   {u"£", "GBP "},
    {u"¥", "JPY "},  {u"×", "x"},      {u"–", "-"},      {u"—", "-"},      {u"’", "'"},
    {u"‘", "'"},     {u"“", "\""},     {u"”", "\""},     {u"\u00A0", " "}, {u"\u202F", " "},
};

// A higher value sharpens the logo but enlarges the PDF, since the number of pixels grows with its
// square.
constexpr double kPdfLogoPixelsPerPoint = 4;

const QColor kLabel(0x42, 0x42, 0x42);
const QColor kValue(0x21, 0x21, 0x21);
const QColor kMuted(0x61, 0x61, 0x61);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kLight(0x9E, 0x9E, 0x9E);
const QColor kPanel(0xF5, 0xF5, 0xF5);
const QColor kRuleColor(0xE0, 0xE0, 0xE0);

PdfNodePtr text(const QString& t, const PdfTextStyle& s, PdfAlign a = PdfAlign::left) {
    return make<PdfText>(t, s, a);
}
PdfNodePtr gap(double h) { return make<PdfGap>(h); }
PdfNodePtr rule() { return make<PdfRule>(16, 0.5, kRuleColor); }

// The counterpart of modernSummaryRow for the classic look, with a darker label. The colour of
// base is replaced in both halves.
PdfNodePtr _pdfSummaryRow(const QString& label, const QString& value, const PdfTextStyle& base,
                          std::optional<QColor> valueColor = std::nullopt) {
    return make<PdfRow>(
        QList<PdfRow::Child>{{text(label, base.withColor(kLabel))},
                             {text(value, base.withBold().withColor(valueColor.value_or(kValue)))}},
        PdfRow::Cross::center);
}

// Gives one row for each payment, or just the name of the method when none is listed, so the
// result is never empty.
PdfNodes _pdfPaymentRows(const ReceiptData& r, const PdfTextStyle& base) {
    PdfNodes out;
    if (!receiptHasPayments(r)) {
        out << text(safePdfAmount(r.paymentMethod), base.withBold());
        return out;
    }
    // The gap goes before every row but the first, so no space trails at the bottom of the box
    // around them.
    bool first = true;
    for (const ReceiptPaymentLine& p : *r.payments) {
        if (!first) out << gap(4);
        first = false;
        out << make<PdfRow>(
            QList<PdfRow::Child>{
                {text(safePdfAmount(p.methodName), base.withBold()), true},
                {text(safePdfAmount(formatMoney(r.business.currency, p.amount)), base.withBold())}},
            PdfRow::Cross::center);
    }
    return out;
}

// The whole content of the logo file, or none when it cannot be opened.
std::optional<QByteArray> _loadLogoBytes(const QString& file) {
    QFile f(file);
    // Only a failed open gives none. An empty file gives an empty array, which goes on to the
    // header check like other content.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Qt's PDF writer keeps page sizes in whole points. The roll widths are not whole, so
// the page's width is written back exactly; the text keeps its length, so the cross
// reference offsets stay valid. The content is laid out on the exact width already.
QByteArray withExactMediaBoxWidth(QByteArray pdf, double width) {
    const QByteArray prefix("/MediaBox [0 0 ");
    // The text looked for is the rounded width with six decimals: a width of 226.77 is searched as
    // "227.000000" and replaced by "226.770000".
    const QByteArray written = prefix + QByteArray::number(std::round(width), 'f', 6) + ' ';
    const QByteArray exact = prefix + QByteArray::number(width, 'f', 6) + ' ';
    const qsizetype at = pdf.indexOf(written);
    // Both texts must be equally long, or every later object would move away from its listed
    // offset. A width of 99.6 gives "100.000000" against "99.600000", so that PDF stays as
    // written, as it does when the text is not found. Only the first match is changed, which is
    // enough for a single page.
    if (at >= 0 && exact.size() == written.size()) pdf.replace(at, written.size(), exact);
    return pdf;
}

}  // namespace

// Each replacement runs over the whole text, in table order. Characters outside the table stay as
// they are.
QString safePdfAmount(QString t) {
    for (const Fold& f : kPdfFolds)
        t.replace(QString::fromUtf16(f.from), QString::fromLatin1(f.to));
    return t;
}

QString receiptPdfDate(const QDateTime& time, const QString& pattern) {
    return formatEnglishDate(time, pattern);
}

// Splits the address at line breaks, trims each part and drops the blank ones: "12 High St\n\n
// Leeds " gives "12 High St" and "Leeds". The lines come back already folded, so the templates
// print them as they are. A missing or blank address gives an empty list, which the templates test
// to leave out the gap as well.
QStringList receiptAddressLines(const ReceiptData& r) {
    QStringList out;
    if (!r.business.address || r.business.address->trimmed().isEmpty()) return out;
    for (const QString& part : r.business.address->split(QLatin1Char('\n'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << safePdfAmount(t);
    }
    return out;
}

// Ask this before reading *r.payments: it is false for a missing list as well as for an empty one.
bool receiptHasPayments(const ReceiptData& r) { return r.payments && !r.payments->isEmpty(); }

// Colours and wording are the same for every template; the measures and the date pattern come from
// the caller. The date is a plain reference, so the caller must have checked refundedAt before
// dereferencing it.
PdfNodePtr receiptRefundBanner(const ReceiptData& r, const QDateTime& refundedAt,
                               const QString& datePattern, RefundBannerMeasures measures) {
    PdfBoxStyle refund;
    refund.fill = QColor(0xFF, 0xEB, 0xEE);
    refund.borderWidth = measures.borderWidth;
    refund.borderColor = QColor(0xEF, 0x53, 0x50);
    refund.radius = measures.radius;
    refund.padding = PdfInsets::all(measures.padding);
    const QString line = r.labels.refunded.toUpper() + QStringLiteral(" - ") +
                         safePdfAmount(receiptPdfDate(refundedAt, datePattern));
    return make<PdfBox>(refund,
                        PdfNodes{text(line, {measures.fontSize, true, QColor(0xB7, 0x1C, 0x1C)},
                                      PdfAlign::center)});
}

// The side, in points, of the square the logo is fitted into. Zero means that the template has no
// logo, and both receiptPdfLogoFile and receiptPdfLogoPicture return none for it. A template
// without a case here would also get zero.
double receiptPdfLogoSide(ReceiptTemplate receiptTemplate) {
    switch (receiptTemplate) {
        case ReceiptTemplate::classic:
            return 60;
        case ReceiptTemplate::modern:
            return 44;
        case ReceiptTemplate::minimal:
            break;
    }
    return 0;
}

std::optional<QImage> receiptPdfLogoPicture(const QByteArray& bytes,
                                            ReceiptTemplate receiptTemplate) {
    const double side = receiptPdfLogoSide(receiptTemplate);
    if (side <= 0) return std::nullopt;
    // The same guard as the thermal receipt's: a logo of absurd size is left out, before any
    // pixel of it is decoded.
    if (const std::optional<QString> refusal = logoHeaderRefusal(bytes)) {
        qInfo().noquote() << QStringLiteral("Receipt ") + *refusal;
        return std::nullopt;
    }
    QImage image = decodeLogoImage(bytes);
    // Fitted into its box, proportions kept, at four pixels a point (about 290 dpi): the
    // document holds that much of the logo and never the whole of a large file.
    const int pixels = int(std::ceil(side * kPdfLogoPixelsPerPoint));
    // 60 points give 240 pixels and 44 give 176. A logo of 1200 by 600 thus becomes 240 by 120 on
    // the classic receipt.
    const QSize fitted = fittedLogoSize(image.size(), QSize(pixels, pixels));
    // Pictures are only ever shrunk; a small one keeps its pixels. The aspect ratio can be ignored
    // in the scaling because the fitted size already has the right proportions.
    if (!image.isNull() && (image.width() > fitted.width() || image.height() > fitted.height()))
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QString> receiptPdfLogoFile(const std::optional<QString>& logoPath,
                                          ReceiptTemplate receiptTemplate,
                                          const ReceiptAssetLocator& assets) {
    // The template is asked first, so a receipt that shows no logo does not look up the path at
    // all.
    if (receiptPdfLogoSide(receiptTemplate) <= 0) return std::nullopt;
    if (!logoPath || logoPath->isEmpty()) return std::nullopt;
    // A path that resolves to nothing is treated like no path: the receipt is built without a logo
    // instead of failing.
    const std::optional<QString> file = assets.resolve(logoPath);
    if (!file || file->isEmpty()) return std::nullopt;
    return file;
}

std::optional<QImage> readReceiptPdfLogo(const QString& file, ReceiptTemplate receiptTemplate) {
    const std::optional<QByteArray> bytes = _loadLogoBytes(file);
    // An unreadable file and a picture refused by the header check both end as none, and the
    // caller need not tell them apart.
    return bytes ? receiptPdfLogoPicture(*bytes, receiptTemplate) : std::nullopt;
}

PdfNodePtr pdfLogo(const QImage& picture, double size, double radius) {
    return make<PdfImage>(picture, size, size, radius);
}

// The order in which nodes are appended is their order on paper. The sale details and the payments
// are gathered in lists of their own and join the body as one boxed node each.
PdfNodes buildReceiptPdfWidgetsWithStyle(const ReceiptData& r, const std::optional<QImage>& logo) {
    const auto money = [&](double v) { return safePdfAmount(formatMoney(r.business.currency, v)); };
    const auto fold = safePdfAmount;
    const PdfTextStyle small{8, false, kMuted, 0, 1.3};
    PdfNodes out;

    if (logo) out << pdfLogo(*logo, receiptPdfLogoSide(ReceiptTemplate::classic)) << gap(8);
    out << text(fold(r.business.name), {15, true, Qt::black, 0.2}, PdfAlign::center);
    const QStringList address = receiptAddressLines(r);
    if (!address.isEmpty()) {
        out << gap(5);
        for (const QString& line : address) out << text(line, small, PdfAlign::center);
    }
    if (r.business.phone && !r.business.phone->trimmed().isEmpty())
        out << gap(4)
            << text(fold(r.business.phone->trimmed()), {9, true, kLabel}, PdfAlign::center);

    PdfNodes sale{
        text(r.labels.saleNumber + formatSaleIdForDisplay(r.saleNumber), {9, true, kValue}), gap(3),
        text(fold(receiptPdfDate(r.dateTime, QStringLiteral("MMM d, yyyy - HH:mm"))), small)};
    if (r.cashierName && !r.cashierName->isEmpty())
        sale << gap(4)
             << text(r.labels.cashier + QStringLiteral(": ") + fold(*r.cashierName), small);
    PdfBoxStyle saleBox;
    saleBox.fill = kPanel;
    saleBox.borderWidth = 0.5;
    saleBox.borderColor = kRuleColor;
    saleBox.radius = 5;
    saleBox.padding = PdfInsets::symmetric(10, 8);
    out << gap(12) << make<PdfBox>(saleBox, sale);

    out << gap(10) << rule();
    for (int i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& line = r.lines[i];
        PdfBoxStyle row;
        row.padding = {0, 7, 0, 7};
        // The last item gets no line of its own because a full rule follows the list. With three
        // items, indexes 0 and 1 have the border and index 2 has none.
        if (i + 1 < r.lines.size()) {
            row.bottomBorderWidth = 0.5;
            row.bottomBorderColor = QColor(0xEE, 0xEE, 0xEE);
        }
        const PdfNodePtr left = make<PdfColumn>(PdfNodes{
            text(fold(line.name), {9, true}), gap(2),
            text(QString::number(line.quantity) + QStringLiteral(" x ") + money(line.unitPrice),
                 small)});
        out << make<PdfBox>(
            row, PdfNodes{make<PdfRow>(
                     QList<PdfRow::Child>{
                         {left, true}, {gap(8)}, {text(money(line.lineTotal), {9, true})}},
                     PdfRow::Cross::top)});
    }
    out << rule() << gap(8);

    const PdfTextStyle base{9, false, Qt::black, 0, 1.25};
    const auto currency = [&](double v) { return fold(r.formatCurrency(v)); };
    out << _pdfSummaryRow(r.labels.subtotal, currency(r.subtotal), base);
    // The discount is a positive amount, so the minus is added to the formatted text. This row and
    // the next two are left out when their amount is zero.
    if (r.discount > 0)
        out << gap(5)
            << _pdfSummaryRow(r.labels.discount, QStringLiteral("-") + currency(r.discount), base,
                              QColor(0x00, 0x4D, 0x40));
    if (r.serviceCharge > 0)
        out << gap(5) << _pdfSummaryRow(r.labels.serviceCharge, currency(r.serviceCharge), base);
    if (r.tax > 0) out << gap(5) << _pdfSummaryRow(r.labels.tax, currency(r.tax), base);

    PdfBoxStyle totalBox;
    totalBox.fill = kLabel;
    totalBox.radius = 6;
    totalBox.padding = PdfInsets::all(12);
    out << gap(10)
        << make<PdfBox>(totalBox,
                        PdfNodes{make<PdfRow>(
                            QList<PdfRow::Child>{{text(r.labels.total, {11, true, Qt::white})},
                                                 {text(currency(r.total), {14, true, Qt::white})}},
                            PdfRow::Cross::center)});

    // The limit of half a cent absorbs what adding doubles leaves behind: 0.004 counts as paid,
    // 0.01 does not. The paid amount is shown only together with an open balance.
    if (r.balanceDue > 0.005) {
        PdfBoxStyle balance;
        balance.fill = QColor(0xFF, 0xF3, 0xE0);
        balance.borderWidth = 0.8;
        balance.borderColor = QColor(0xFF, 0xA7, 0x26);
        balance.radius = 4;
        balance.padding = PdfInsets::symmetric(8, 6);
        const PdfTextStyle due{10, true, QColor(0xE6, 0x51, 0x00)};
        out << gap(10) << _pdfSummaryRow(r.labels.paid, currency(r.paid), base) << gap(4)
            << make<PdfBox>(balance, PdfNodes{make<PdfRow>(
                                         QList<PdfRow::Child>{{text(r.labels.balanceDue, due)},
                                                              {text(currency(r.balanceDue), due)}},
                                         PdfRow::Cross::center)});
    }

    PdfBoxStyle payBox;
    payBox.fill = kPanel;
    payBox.radius = 5;
    payBox.padding = PdfInsets::symmetric(10, 8);
    PdfNodes pay{text(r.labels.payment.toUpper(), {7, true, kGrey, 0.8}), gap(5)};
    // Appends the rows one after another below the heading, since adding a list to a list adds its
    // elements.
    pay << _pdfPaymentRows(r, base);
    out << gap(10) << make<PdfBox>(payBox, pay);

    if (r.refundedAt) {
        out << gap(14)
            << receiptRefundBanner(r, *r.refundedAt, QStringLiteral("MMM d, yyyy - HH:mm"),
                                   {0.8, 4, 10, 9});
    }

    const QString display = formatSaleIdForDisplay(r.saleNumber);
    out << gap(14) << make<PdfBarcode>(display, 140, 42) << gap(3)
        << text(display, {8, false, kMuted, 1.0}, PdfAlign::center);
    out << gap(16) << text(r.labels.thankYou, {9, true, kGrey, 1.4}, PdfAlign::center) << gap(4)
        << text(r.labels.poweredBy, {7, false, kLight}, PdfAlign::center);
    return out;
}

// The column is built from layout_, not from the parameter, which has been moved from by then.
// Members are initialised in the order the class declares them, so layout_ must stay declared
// before column_.
ReceiptDocument::ReceiptDocument(ReceiptPdfTemplateLayout layout, ReceiptPageFormat format)
    : layout_(std::move(layout)),
      format_(format),
      column_(std::make_shared<PdfColumn>(layout_.elements)) {
    // The height depends on the width, as narrower text wraps into more lines. A page of 227
    // points with margins of 12 is measured at 203. The result is kept for both pageSize and
    // paint.
    contentHeight_ = column_->measure(format_.width - 2 * layout_.horizontalMargin).height();
}

// The page grows with the receipt, so there are no page breaks. The height is rounded up to whole
// points so that nothing is cut off at the bottom: 520.3 becomes 521. The width keeps its
// fraction.
QSizeF ReceiptDocument::pageSize() const {
    return {format_.width, std::ceil(contentHeight_ + 2 * kReceiptPageVerticalMargin)};
}

void ReceiptDocument::paint(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // This must be the same width the constructor measured with, or the text could wrap
    // differently and no longer fit the stored height.
    const double inner = format_.width - 2 * layout_.horizontalMargin;
    column_->paint(painter, QRectF(layout_.horizontalMargin, kReceiptPageVerticalMargin, inner,
                                   contentHeight_));
}

QByteArray ReceiptDocument::toPdf(const QString& title) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends before bytes is used: the painter is destroyed first, then the writer,
        // and only then is the PDF complete. Returning from inside the block would hand over an
        // unfinished file.
        QPdfWriter writer(&buffer);
        // At 72 dots an inch one painter unit is one point, so the layout's measures can be
        // painted without scaling.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Tallymar"));
        writer.setTitle(title);
        // Size and margins must be set before the painter starts, as they do not reach a page
        // already begun. ExactMatch keeps the size from snapping to a standard paper size close to
        // it.
        writer.setPageSize(
            QPageSize(pageSize(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The layout adds its own margins. Margins of the writer would shift the origin and push
        // the content off the right and bottom edges.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        paint(painter);
    }
    // The unrounded width goes in here, as the writer was given the same value and has rounded it.
    return withExactMediaBoxWidth(bytes, pageSize().width());
}

ReceiptDocument buildReceiptDocument(const ReceiptData& receipt,
                                     const std::optional<QString>& logoPath,
                                     ReceiptTemplate receiptTemplate, ReceiptPageFormat pageFormat,
                                     const ReceiptAssetLocator& assets) {
    const std::optional<QString> file = receiptPdfLogoFile(logoPath, receiptTemplate, assets);
    // Without a file the picture is none, and the templates then leave out both the logo and its
    // gap.
    return buildReceiptDocumentWithLogo(
        receipt, file ? readReceiptPdfLogo(*file, receiptTemplate) : std::nullopt, receiptTemplate,
        pageFormat);
}

// For callers that already hold the picture; no file is read here. The minimal template takes no
// logo, so one passed along with it is ignored.
ReceiptDocument buildReceiptDocumentWithLogo(const ReceiptData& receipt,
                                             const std::optional<QImage>& logo,
                                             ReceiptTemplate receiptTemplate,
                                             ReceiptPageFormat pageFormat) {
    switch (receiptTemplate) {
        case ReceiptTemplate::minimal:
            return {buildMinimalReceiptPdfTemplate(receipt), pageFormat};
        case ReceiptTemplate::modern:
            return {buildModernReceiptPdfTemplate(receipt, logo), pageFormat};
        case ReceiptTemplate::classic:
            // Classic is also the fallback: the switch leaves for the return below, which serves a
            // value without a case of its own too.
            break;
    }
    return {buildClassicReceiptPdfTemplate(receipt, logo), pageFormat};
}

QByteArray buildReceiptPdfFromReceiptData(const ReceiptData& receipt,
                                          const std::optional<QString>& logoPath,
                                          ReceiptTemplate receiptTemplate,
                                          ReceiptPageFormat pageFormat,
                                          const ReceiptAssetLocator& assets) {
    // The document is only needed until its bytes are written. Callers that also want to paint it
    // or ask its page size should keep the result of buildReceiptDocument instead, which saves
    // reading the logo and measuring again.
    return buildReceiptDocument(receipt, logoPath, receiptTemplate, pageFormat, assets).toPdf();
}
