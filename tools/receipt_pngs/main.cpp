// Writes a sample receipt in every template and roll width as PNG and PDF files, for a
// person to look at: receipt_pngs <output folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "core/utils/receipt_data.h"
#include "features/sales/domain/receipt_formatter.h"
#include "ui/receipt_templates/receipt_pdf_document.h"

namespace {

// Builds the one receipt that all the output files show. The line totals agree with quantity times
// price (2 × 3.2 = 6.4, 3 × 2.1 = 6.3), and the two payments add up to the 14.05 passed after the
// cashier (10 + 4.05). Keep these in step when changing a number, as they are typed in here and
// not calculated.
ReceiptData sample() {
    BusinessEntity b;
    b.id = "sample";
    b.name = "Corner Shop";
    b.address = "12 Market Street\nSpringfield";
    b.phone = "555-0100";
    b.currency = "EUR";
    // Relative path, which must match the place where writeLogo saves the picture below the
    // temporary folder.
    b.logo = "business_logos/logo.png";
    const ReceiptLabels labels{"Sale #",
                               "Cashier",
                               "Subtotal",
                               "Discount",
                               "Service charge",
                               "Tax",
                               "Total",
                               "Paid",
                               "Balance Due",
                               "Payment",
                               "Refunded",
                               "Thank you",
                               "Powered by Tallymar"};
    const QList<ReceiptLine> lines = {{"Flat white", 2, 3.2, 6.4},
                                      {"Croissant – butter", 3, 2.1, 6.3},
                                      {"Sparkling water 0.5 l", 1, 1.9, 1.9}};
    const QList<ReceiptPaymentLine> payments = {{"Cash", 10}, {"Card", 4.05}};
    // The current time goes into the receipt, so two runs do not give identical files.
    return ReceiptFormatter::fromSale(b, "TM-T1-00042", QDateTime::currentDateTime(), labels, lines,
                                      payments, "Split", QString("Dana"), 14.05, 1.55, 1.0, 0.9,
                                      1.4, std::nullopt);
}

void writeLogo(const QString& folder) {
    QImage logo(120, 120, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the shapes are drawn.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.setPen(Qt::NoPen);
    p.drawEllipse(10, 10, 100, 100);
    p.setBrush(Qt::white);
    // Centred on the circle: x runs from 45 to 75 and y from 35 to 85, both around 60.
    p.drawRect(45, 35, 30, 50);
    p.end();
    QDir().mkpath(folder + "/business_logos");
    logo.save(folder + "/business_logos/logo.png");
}

}  // namespace

int main(int argc, char** argv) {
    // Needs no display: it only paints into images and files.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, because the constructor reads it, and before
    // argc is checked, because it removes the Qt options it knows from the arguments.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: receipt_pngs <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // Deletes its folder when it goes out of scope, so it has to outlive the loop that looks up
    // the logo there.
    QTemporaryDir assets;
    writeLogo(assets.path());
    const ReceiptAssetLocator locator({assets.path()}, {assets.path() + "/business_logos"});
    const ReceiptData receipt = sample();

    const std::pair<ReceiptTemplate, const char*> templates[] = {
        {ReceiptTemplate::classic, "classic"},
        {ReceiptTemplate::modern, "modern"},
        {ReceiptTemplate::minimal, "minimal"}};
    const std::pair<ReceiptPageFormat, const char*> widths[] = {
        {ReceiptPageFormat::roll57(), "57mm"}, {ReceiptPageFormat::roll80(), "80mm"}};
    constexpr double kScale = 4;  // 288 dpi
    for (const auto& [tpl, tplName] : templates) {
        for (const auto& [format, widthName] : widths) {
            const ReceiptDocument doc =
                buildReceiptDocument(receipt, receipt.business.logo, tpl, format, locator);
            // All three values are filled in at one go, so a "%2" inside the folder name stays as
            // it is.
            const QString base = QStringLiteral("%1/receipt_%2_%3").arg(out, tplName, widthName);
            // Pixels are page units times kScale: a page 200 units wide becomes 800 pixels wide.
            QImage image((doc.pageSize() * kScale).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                // The inner block ends the painter before the image is saved.
                QPainter painter(&image);
                painter.scale(kScale, kScale);
                doc.paint(painter);
            }
            QFile pdf(base + ".pdf");
            // Stops at the first failure, so no PDF is opened when the PNG could not be saved;
            // write gives -1 on an error, hence the test for more than 0.
            const bool ok = image.save(base + ".png") && pdf.open(QIODevice::WriteOnly) &&
                            pdf.write(doc.toPdf()) > 0;
            if (!ok) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
                return 1;
            }
            std::printf("%s.png\n", qPrintable(base));
        }
    }
    return 0;
}
