/*
 * Checks receipt PDFs at two levels: the tree of nodes a template builds, and the finished file as
 * the poppler command line tools read it. The helpers walk a layout's nodes and collect texts or
 * filled boxes, so a test can build a layout from the sample receipt, change a field or two and
 * compare what it finds. Tests that need a PDF on disk go through the fixture, which writes it to
 * a temporary folder and gives the path that `run` hands to a tool. Logos are made in memory, or
 * saved in a folder that an asset locator is given. The Code 128 test stands apart and checks the
 * barcode's symbols and bar patterns alone.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "core/export/code128.h"
#include "support/sample_receipts.h"
#include "support/temp_dir.h"
#include "support/ui/picture_files.h"
#include "ui/receipt_templates/classic_receipt_template.h"
#include "ui/receipt_templates/minimal_receipt_template.h"
#include "ui/receipt_templates/modern_receipt_template.h"
#include "ui/receipt_templates/receipt_pdf_document.h"

namespace {

// Every node below `nodes`, depth first, in paint order.
void walk(const PdfNodes& nodes, const std::function<void(const PdfNode&)>& visit) {
    for (const auto& n : nodes) {
        visit(*n);
        if (auto* box = dynamic_cast<const PdfBox*>(n.get())) walk(box->children(), visit);
        if (auto* col = dynamic_cast<const PdfColumn*>(n.get())) walk(col->children(), visit);
        // A row holds cells, not nodes, so each cell's node is wrapped in a list of one. The
        // recursion then visits that node itself before going on to what lies below it.
        if (auto* row = dynamic_cast<const PdfRow*>(n.get()))
            for (const auto& c : row->children()) walk({c.node}, visit);
    }
}

// The strings come out in paint order, which is why tests can slice the list by position as well
// as search it.
QStringList texts(const PdfNodes& nodes) {
    QStringList out;
    walk(nodes, [&](const PdfNode& n) {
        if (auto* t = dynamic_cast<const PdfText*>(&n)) out << t->text();
    });
    return out;
}

// Gives the first match in paint order, or null when no text is exactly equal. The walk cannot be
// stopped early, so the `!found` check keeps later matches from replacing the first. The pointer
// belongs to the layout and must not outlive it.
const PdfText* findText(const PdfNodes& nodes, const QString& text) {
    const PdfText* found = nullptr;
    walk(nodes, [&](const PdfNode& n) {
        auto* t = dynamic_cast<const PdfText*>(&n);
        if (t && t->text() == text && !found) found = t;
    });
    return found;
}

// A box may have no fill at all, and such a box equals no colour, so it is never counted. The
// pointers are good only as long as the nodes they came from.
QList<const PdfBox*> boxesWithFill(const PdfNodes& nodes, const QColor& fill) {
    QList<const PdfBox*> out;
    walk(nodes, [&](const PdfNode& n) {
        auto* b = dynamic_cast<const PdfBox*>(&n);
        if (b && b->style().fill == fill) out << b;
    });
    return out;
}

// Encodes a plain red PNG in memory. The default of 20 by 10 is wider than it is high, so a square
// logo box cannot be mistaken for the picture's own size.
QByteArray logoBytes(int width = 20, int height = 10) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Waits without a time limit, so a tool that hangs holds the test. A tool that is not installed
// fails the expectation but does not stop the test, which goes on with empty output; the program's
// name in the message tells the two kinds of failure apart from wrong content.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(-1)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The tests recognise the balance and refund boxes by these exact colours, so a colour changed in
// a template has to be changed here too, or the box counts drop to zero.
const QColor kBalanceFill(0xFF, 0xF3, 0xE0);
const QColor kRefundFill(0xFF, 0xEB, 0xEE);

class PdfReceipt : public ::testing::Test {
protected:
    TempDir tmp;
    // The file is closed, and so flushed, when `f` goes out of scope, before the caller can hand
    // the path to another program. Writing again under the same name replaces the earlier content,
    // which the loop over the templates relies on.
    QString write(const QByteArray& pdf, const QString& name = "r.pdf") {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        return f.fileName();
    }
};

TEST_F(PdfReceipt, OnePageOfTheRollWidthReadsBackWithItsContent) {
    ReceiptData r = sampleReceipt();
    // A currency other than the sample's, so that the amounts have to pass through the folding of
    // currency signs before they are drawn.
    r.business.currency = "EGP";
    r.refundedAt = QDateTime(QDate(2025, 3, 8), QTime(10, 0));
    const ReceiptAssetLocator none({}, {});
    struct Case {
        ReceiptTemplate tpl;
        ReceiptPageFormat format;
        // The page width in points as pdfinfo prints it, rounded to six digits: 57 mm * 72 / 25.4
        // = 161.575 and 80 mm * 72 / 25.4 = 226.772.
        const char* width;
        // The payment caption as the template spells it, null for the minimal one, which has none.
        const char* payment;
    };
    const Case cases[] = {
        {ReceiptTemplate::classic, ReceiptPageFormat::roll57(), "161.575", "PAYMENT"},
        {ReceiptTemplate::modern, ReceiptPageFormat::roll80(), "226.772", "Payment"},
        {ReceiptTemplate::minimal, ReceiptPageFormat::roll57(), "161.575", nullptr}};
    for (const auto& c : cases) {
        const ReceiptDocument doc = buildReceiptDocument(r, std::nullopt, c.tpl, c.format, none);
        const QString file = write(doc.toPdf());
        const QString info = run("pdfinfo", {file});
        // The line break after the 1 keeps a count such as 12 from matching.
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Page size:       %1 x %2 pts")
                                      .arg(c.width)
                                      .arg(doc.pageSize().height())))
            << info.toStdString();
        // The dash sends the text to standard output, which is what `run` returns; -layout keeps a
        // caption and its amount on the line where they are printed.
        const QString text = run("pdftotext", {"-layout", file, "-"});
        for (const char* expected :
             {"Corner Shop", "Sale #TM-T1-00042", "Springfield", "555-0100", "Cashier: Dana",
              "2 x EGP 1.50", "Sandwich", "Subtotal", "EGP 7.25", "REFUNDED - Mar 8, 2025",
              "Thank you", "Powered by Tallymar", "TM-T1-00042"})
            EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
        // The pound sign of an Egyptian amount must not be read on its own as sterling.
        EXPECT_FALSE(text.contains("GBP"));
        if (c.payment) {
            EXPECT_TRUE(text.contains(c.payment)) << c.payment;
        }
    }
}

TEST_F(PdfReceipt, FontIsEmbeddedAndArabicCaptionsStillRender) {
    ReceiptData r = sampleReceipt();
    // Only this caption is Arabic, so the one receipt needs both a Latin and an Arabic font.
    r.labels.thankYou = QString::fromUtf8("شكرا لكم");
    const QString file = write(
        buildReceiptPdfFromReceiptData(r, std::nullopt, ReceiptTemplate::classic,
                                       ReceiptPageFormat::roll80(), ReceiptAssetLocator({}, {})));
    // PDF puts a tag before the name of a font embedded in part, so the names are looked for
    // inside the listing rather than compared whole.
    const QString fonts = run("pdffonts", {file});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NotoSansArabic")) << fonts.toStdString();
}

TEST(SafePdfAmount, FoldsCurrencySignsAndMarksOnly) {
    // A currency sign becomes its three-letter code and a space, so "€5" gives "EUR 5" and three
    // signs in a row leave a space at the end. "E£" is folded as one sign. Dashes, curly quotes,
    // the times sign and special spaces get plain equivalents, while letters, accented or Arabic,
    // stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"E£5.00", "EGP 5.00"},
        {"€5", "EUR 5"},
        {"2×", "2x"},
        {"–—", "--"},
        {"“a” ‘b’", "\"a\" 'b'"},
        {"1\u00A02\u202F3", "1 2 3"},
        {"₹₩¥", "INR KRW JPY "},
        {"zł 5", "zł 5"},
        {"Café", "Café"},
        {"شكرا", "شكرا"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(safePdfAmount(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ClassicTemplate, LogoAddressRowsAndBalanceFollowTheReceipt) {
    ReceiptData r = sampleReceipt();
    const ReceiptPdfTemplateLayout plain = buildClassicReceiptPdfTemplate(r, std::nullopt);
    EXPECT_EQ(plain.horizontalMargin, 12);
    EXPECT_EQ(dynamic_cast<const PdfText*>(plain.elements[0].get())->text(), "Corner Shop");

    // With a logo the picture and a gap come before the name, so each later element moves down by
    // two places.
    const ReceiptPdfTemplateLayout logo = buildClassicReceiptPdfTemplate(
        r, receiptPdfLogoPicture(logoBytes(), ReceiptTemplate::classic));
    ASSERT_EQ(logo.elements[0]->kind(), "image");
    // The box is a fixed square whatever the picture's shape; this one is 20 by 10.
    EXPECT_EQ(dynamic_cast<const PdfImage*>(logo.elements[0].get())->boxSize(), QSizeF(60, 60));
    EXPECT_EQ(dynamic_cast<const PdfGap*>(logo.elements[1].get())->size(), 8);

    // Street and town, blanks and the empty line dropped.
    const QStringList t = texts(plain.elements);
    EXPECT_EQ(t.mid(1, 3), (QStringList{"12 Market Street", "Springfield", "555-0100"}));
    EXPECT_EQ(findText(plain.elements, "Springfield")->align(), PdfAlign::center);

    int bordered = 0, rows = 0;
    walk(plain.elements, [&](const PdfNode& n) {
        auto* b = dynamic_cast<const PdfBox*>(&n);
        // The top padding of 7 is what tells an item row from the other boxes. If the template's
        // padding changes, `rows` falls to zero here though the receipt may be right.
        if (b && b->style().padding.top == 7) {
            ++rows;
            bordered += b->style().bottomBorderWidth > 0;
        }
    });
    EXPECT_EQ(rows, 2);
    // Of the sample's two rows just one carries a line below it, so the border separates items and
    // does not close the list.
    EXPECT_EQ(bordered, 1);

    // Half a cent counts as nothing owed and a whole cent as a balance. The balance box and the
    // "Paid" row have to appear together.
    for (auto [balance, shown] : {std::pair{0.005, false}, {0.01, true}}) {
        r.balanceDue = balance;
        const PdfNodes e = buildClassicReceiptPdfTemplate(r, std::nullopt).elements;
        EXPECT_EQ(boxesWithFill(e, kBalanceFill).size(), shown ? 1 : 0);
        EXPECT_EQ(findText(e, "Paid") != nullptr, shown);
    }
}

TEST(ReceiptTemplates, PaymentsAndAdjustmentsInEveryTemplate) {
    using Builder = std::function<ReceiptPdfTemplateLayout(const ReceiptData&)>;
    // The wrappers give the three templates one signature; the minimal builder takes no logo.
    const Builder builders[] = {
        [](const ReceiptData& r) { return buildClassicReceiptPdfTemplate(r, std::nullopt); },
        [](const ReceiptData& r) { return buildModernReceiptPdfTemplate(r, std::nullopt); },
        [](const ReceiptData& r) { return buildMinimalReceiptPdfTemplate(r); }};
    for (const Builder& build : builders) {
        ReceiptData r = sampleReceipt();
        // With an empty list of payments the receipt still names "Cash". The card payment set
        // further down has to take its place, not stand beside it.
        r.payments = QList<ReceiptPaymentLine>{};
        QStringList t = texts(build(r).elements);
        EXPECT_TRUE(t.contains("Cash"));
        EXPECT_FALSE(t.contains("Discount"));
        EXPECT_FALSE(t.contains("Tax"));
        EXPECT_FALSE(t.contains("Service charge"));
        EXPECT_EQ(boxesWithFill(build(r).elements, kRefundFill).size(), 0);

        r.payments = QList<ReceiptPaymentLine>{{"Card", 7.25}};
        // The discount is kept as a positive amount and the template adds the sign, so 1 is
        // printed as "-$1.00".
        r.discount = 1;
        r.tax = 0.5;
        r.refundedAt = QDateTime(QDate(2025, 3, 8), QTime(10, 0));
        const PdfNodes e = build(r).elements;
        t = texts(e);
        EXPECT_FALSE(t.contains("Cash"));
        EXPECT_TRUE(t.contains("Card"));
        EXPECT_TRUE(t.contains("-$1.00"));
        EXPECT_TRUE(t.contains("Tax"));
        EXPECT_EQ(boxesWithFill(e, kRefundFill).size(), 1);
    }
}

TEST(ModernTemplate, EdgeToEdgeWithAlternatingRows) {
    ReceiptData r = sampleReceipt();
    // A third item, so that the colours can be seen to return to white after the grey row.
    r.lines << ReceiptLine{"Soup", 1, 2, 2};
    // An address of blanks and line breaks has to count as no address, and leave no empty line in
    // the band.
    r.business.address = "  \n \n";
    const ReceiptPdfTemplateLayout layout = buildModernReceiptPdfTemplate(r, std::nullopt);
    EXPECT_EQ(layout.horizontalMargin, 0);
    const auto* band = dynamic_cast<const PdfBox*>(layout.elements[0].get());
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->style().fill, QColor(0x21, 0x21, 0x21));
    EXPECT_EQ(band->children()[0]->kind(), "text");  // no logo: the name first
    EXPECT_EQ(band->children()[1]->kind(), "gap");   // no address: straight to the phone
    EXPECT_EQ(dynamic_cast<const PdfGap*>(band->children()[1].get())->size(), 3);

    QList<QColor> fills;
    walk(layout.elements, [&](const PdfNode& n) {
        auto* b = dynamic_cast<const PdfBox*>(&n);
        // Item rows are picked out by their left padding of 3. The fill is read without asking
        // whether there is one, so each box with that padding must have a fill.
        if (b && b->style().padding.left == 3) fills << *b->style().fill;
    });
    EXPECT_EQ(fills, (QList<QColor>{Qt::white, QColor(0xF5, 0xF5, 0xF5), Qt::white}));
    EXPECT_TRUE(texts(layout.elements).contains("Payment"));

    const ReceiptPdfTemplateLayout logo = buildModernReceiptPdfTemplate(
        r, receiptPdfLogoPicture(logoBytes(), ReceiptTemplate::modern));
    // Here the logo is the first child of the dark band, not the layout's first element as in the
    // classic template.
    const auto* logoBand = dynamic_cast<const PdfBox*>(logo.elements[0].get());
    EXPECT_EQ(dynamic_cast<const PdfImage*>(logoBand->children()[0].get())->boxSize(),
              QSizeF(44, 44));
}

TEST(MinimalTemplate, PlainLeftAlignedWithoutLogoOrPaymentCaption) {
    TempDir tmp;
    QDir(tmp.path()).mkpath("business_logos");
    QFile logo(tmp.file("business_logos/l.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write(logoBytes());
    // Closed before the receipt is built, so that the picture is wholly on disk when it is read.
    logo.close();
    const ReceiptAssetLocator assets({tmp.path()}, {tmp.file("business_logos")});

    ReceiptData r = sampleReceipt();
    // A logo that can be read is given on purpose: the missing picture is then the template's
    // choice and not a failed lookup, as the classic receipt built from the same path shows.
    const ReceiptDocument doc =
        buildReceiptDocument(r, QString("business_logos/l.png"), ReceiptTemplate::minimal,
                             ReceiptPageFormat::roll80(), assets);
    EXPECT_EQ(doc.layout().horizontalMargin, 14);
    bool anyImage = false;
    walk(doc.layout().elements, [&](const PdfNode& n) { anyImage |= n.kind() == "image"; });
    EXPECT_FALSE(anyImage);
    const QStringList t = texts(doc.layout().elements);
    EXPECT_TRUE(t.contains("Mar 7, 2025  09:05"));
    EXPECT_FALSE(t.contains("Payment"));
    EXPECT_FALSE(t.contains("PAYMENT"));
    EXPECT_EQ(findText(doc.layout().elements, "Corner Shop")->align(), PdfAlign::left);
    EXPECT_FALSE(findText(doc.layout().elements, "Cash")->style().bold);

    // The same logo path gives the classic receipt its logo.
    const ReceiptDocument classic =
        buildReceiptDocument(r, QString("business_logos/l.png"), ReceiptTemplate::classic,
                             ReceiptPageFormat::roll80(), assets);
    EXPECT_EQ(classic.layout().elements[0]->kind(), "image");
    // A reference that is no file path, a file that does not exist and a null string, which still
    // arrives as a logo that is set. Each falls back to the name as the first element, without an
    // error.
    for (const QString& bad :
         {QString("sync_asset:k"), QString("business_logos/none.png"), QString()}) {
        const ReceiptDocument d = buildReceiptDocument(r, bad, ReceiptTemplate::classic,
                                                       ReceiptPageFormat::roll80(), assets);
        EXPECT_EQ(d.layout().elements[0]->kind(), "text") << bad.toStdString();
    }
}

// The PDF takes the thermal receipt's guard: a logo of absurd size is left out before it is
// decoded, and a large one is held at four pixels a point of its box, proportions kept.
TEST(ClassicTemplate, ALogoOfAbsurdSizeIsLeftOutAndALargeOneIsFitted) {
    TempDir tmp;
    QDir(tmp.path()).mkpath("business_logos");
    const ReceiptAssetLocator assets({tmp.path()}, {tmp.file("business_logos")});
    // The box is 60 points, so the limit is 60 * 4 = 240 pixels a side: 2000 by 1000 shrinks by
    // 240 / 2000 to 240 by 120, and 20 by 10 is not enlarged. 4097 by 4097 has too many pixels,
    // while 1 by 3000 has few but is left out as well.
    const struct {
        int width, height;
        std::optional<QSize> embedded;  // none: no logo
    } cases[] = {{1, 3000, std::nullopt},
                 {4097, 4097, std::nullopt},
                 {2000, 1000, QSize(240, 120)},
                 {20, 10, QSize(20, 10)}};
    for (const auto& c : cases) {
        // The size is part of the name, so each case reads a file of its own.
        const QString name = QString("business_logos/%1x%2.png").arg(c.width).arg(c.height);
        QFile file(tmp.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(logoBytes(c.width, c.height));
        file.close();
        const ReceiptDocument doc = buildReceiptDocument(
            sampleReceipt(), name, ReceiptTemplate::classic, ReceiptPageFormat::roll80(), assets);
        const PdfNodes& elements = doc.layout().elements;
        if (!c.embedded) {
            EXPECT_EQ(elements[0]->kind(), "text") << name.toStdString();
            continue;
        }
        ASSERT_EQ(elements[0]->kind(), "image") << name.toStdString();
        const auto* image = dynamic_cast<const PdfImage*>(elements[0].get());
        EXPECT_EQ(image->boxSize(), QSizeF(60, 60));
        // The box is the same for both pictures that are kept; what differs is the number of
        // pixels that go into the PDF.
        EXPECT_EQ(image->imageSize(), *c.embedded) << name.toStdString();
    }  // A vector logo under a raster name is never drawn.
    QFile vector(tmp.file("business_logos/vector.png"));
    ASSERT_TRUE(vector.open(QIODevice::WriteOnly));
    vector.write(picture_files::svg());
    vector.close();
    EXPECT_EQ(buildReceiptDocument(sampleReceipt(), "business_logos/vector.png",
                                   ReceiptTemplate::classic, ReceiptPageFormat::roll80(), assets)
                  .layout()
                  .elements[0]
                  ->kind(),
              "text");
}

TEST(Code128, SymbolsChecksumAndPatterns) {
    // Start B, "A" (33), checksum (104 + 33) % 103 = 34, stop.
    EXPECT_EQ(code128Symbols("A"), (QList<int>{104, 33, 34, 106}));
    // A character that the code cannot carry gives no symbols at all, not a barcode with a gap.
    EXPECT_EQ(code128Symbols("é"), std::nullopt);
    QSet<QString> seen;
    for (int v = 0; v <= 106; ++v) {
        const QList<int> p = code128Pattern(v);
        int sum = 0;
        QString key;
        // Each width is a single digit, so the joined digits are a key that two different patterns
        // cannot share.
        for (int w : p) sum += w, key += QString::number(w);
        // In Code 128 a symbol is 11 modules wide; the stop symbol, 106, has a closing bar that
        // makes it 13.
        EXPECT_EQ(sum, v == 106 ? 13 : 11) << v;
        seen.insert(key);
    }
    // Values 0 to 106 make 107 patterns, and no two may be alike or a scanner could not tell them
    // apart.
    EXPECT_EQ(seen.size(), 107);
}

}  // namespace
