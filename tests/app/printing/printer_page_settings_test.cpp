#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPrinter>

#include "support/sample_receipts.h"
#include "support/temp_dir.h"
#include "support/ui/poppler.h"
#include "ui/receipt_templates/receipt_pdf_document.h"
#include "ui/receipt_templates/receipt_print_service.h"

namespace {

// A printer set up on this machine with its own paper and margins, here one that writes PDF.
struct SetUpPrinter {
    SetUpPrinter(const QString& file, const QPageSize& paper, const QMarginsF& margins) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageLayout(
            QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter));
    }
    QPrinter printer{QPrinter::HighResolution};
};

QByteArray read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PrinterPageSettings, TheReceiptGoesOnThePrintersOwnPaper) {
    TempDir tmp;
    ReceiptData receipt = sampleReceipt();
    const ReceiptDocument document =
        buildReceiptDocument(receipt, std::nullopt, ReceiptTemplate::classic);

    // An A6 printer: the 80 mm receipt fits its width and keeps the printer's paper.
    const QString a6 = tmp.file("a6.pdf");
    {
        SetUpPrinter p(a6, QPageSize(QPageSize::A6), QMarginsF(5, 5, 5, 5));
        ASSERT_TRUE(paintReceiptWithPrinterSettings(p.printer, document));
    }
    const PopplerReader a6Pdf(read(a6));
    EXPECT_TRUE(a6Pdf.info().contains("297 x 420 pts")) << a6Pdf.info().toStdString();
    EXPECT_EQ(a6Pdf.text().count("Corner Shop"), 1);
    EXPECT_EQ(a6Pdf.text().count("Sandwich"), 1);

    // A printer with short labels: a long receipt continues over further pages, every line once.
    for (int i = 0; i < 30; ++i) receipt.lines.append({QStringLiteral("Item %1").arg(i), 1, 1, 1});
    const ReceiptDocument longDocument =
        buildReceiptDocument(receipt, std::nullopt, ReceiptTemplate::minimal);
    const QString labels = tmp.file("labels.pdf");
    {
        SetUpPrinter p(labels, QPageSize(QSizeF(100, 80), QPageSize::Millimeter),
                       QMarginsF(2, 2, 2, 2));
        ASSERT_TRUE(paintReceiptWithPrinterSettings(p.printer, longDocument));
    }
    const PopplerReader labelsPdf(read(labels));
    EXPECT_GT(labelsPdf.pages(), 2);
    const QString text = labelsPdf.text();
    for (const char* line : {"Item 0", "Item 15", "Item 29"})
        EXPECT_EQ(text.count(QString::fromLatin1(line) + " "), 1) << line;
}

}  // namespace
