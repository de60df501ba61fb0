/*
 * Tests the ESC/POS bytes built for a sale receipt at three levels. One test compares the stream
 * byte for byte; most others build a receipt, parse the bytes back with readEscPos and check the
 * resulting lines, columns and styles; a last group drives EscPosGenerator directly at the limits
 * of its fields. Tests start from a sample receipt and change the fields under test. The logo
 * fixture adds a temporary folder and a locator pointing into it, and its tests save pictures
 * there before building the receipt.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "core/printing/escpos_generator.h"
#include "core/printing/escpos_receipt_writer.h"
#include "features/sales/domain/receipt_formatter.h"
#include "support/escpos_reader.h"
#include "support/sample_receipts.h"
#include "support/temp_dir.h"
#include "support/ui/picture_files.h"

namespace {

// With no folders to look in, this locator is the default for tests that have nothing to do with
// logos, so their output does not depend on files on the machine.
const ReceiptAssetLocator kNoAssets({}, {});

// The defaults are 58 mm paper, the classic template and no logo, so a test names just what it
// varies. The argument order differs from buildReceiptEscPosBytes, where the logo comes second.
QByteArray build(const ReceiptData& r, PrinterPaperSize paper = PrinterPaperSize::mm58,
                 ReceiptTemplate t = ReceiptTemplate::classic,
                 const std::optional<QString>& logo = std::nullopt,
                 const ReceiptAssetLocator& assets = kNoAssets) {
    return buildReceiptEscPosBytes(r, logo, paper, t, assets);
}

// Takes no logo argument, so tests that need a picture go through build or the fixture's withLogo
// instead.
EscPosDocument read(const ReceiptData& r, PrinterPaperSize paper = PrinterPaperSize::mm58,
                    ReceiptTemplate t = ReceiptTemplate::classic) {
    return readEscPos(build(r, paper, t));
}

// The smallest useful receipt: one line, no address and no cashier. The currency is given in lower
// case while the expected bytes say USD, so the byte test also covers the change to upper case.
ReceiptData oneLineReceipt() {
    BusinessEntity b;
    b.name = "Shop";
    b.currency = "usd";
    return ReceiptFormatter::fromSale(b, "TM-T1-00042", QDateTime(QDate(2025, 3, 7), QTime(9, 5)),
                                      englishReceiptLabels(), {{"Tea", 2, 1.5, 3.0}}, std::nullopt,
                                      "Cash", std::nullopt, 3, 0, 0, 0, 0);
}

// The expected stream keeps a running style: bold and alignment commands appear where the style
// changes, while the position command opens each text row and 1C 2E precedes each piece of text.
// Adding or dropping a style in one row therefore also changes which commands the next row needs.
TEST(EscPosWriter, MinimalReceiptOn58mmIsByteExact) {
    QByteArray g;
    // The explicit length matters because the last two bytes are zero: built from a plain C
    // string, the array would stop at the first of them and lose the position.
    const auto at0 = [&] { g += QByteArray("\x1B\x24\x00\x00", 4); };
    const QByteArray end("\x1C\x2E");
    // boldOff ends in a zero byte, so it too needs its length spelled out. The alignment commands
    // below use the digits '0' to '2' and can do without.
    const QByteArray boldOn("\x1B\x45\x01", 3), boldOff("\x1B\x45\x00", 3);
    const QByteArray left("\x1B\x61\x30"), centre("\x1B\x61\x31"), right("\x1B\x61\x32");
    // The position is sent low byte first: 0x1A + 0x01 * 256 = 282. That is the last dot of a
    // 384-dot line, 383, less 5 dots of margin and 8 characters of 12 dots for "USD 3.00".
    const QByteArray at282("\x1B\x24\x1A\x01", 4);
    g += "\x1B\x40";
    // No alignment command comes before the name, because the reset just above leaves the printer
    // at the left.
    at0(), g += boldOn + end + "Shop\n";
    at0(), g += boldOff + end + QByteArray(32, '-') + "\n";
    at0(), g += centre + boldOn + end + "Sale #TM-T1-00042\n";
    at0(), g += boldOff + end + "Mar 7, 2025 09:05\n";
    at0(), g += left + end + QByteArray(32, '-') + "\n";
    at0(), g += boldOn + end + "Tea\n";
    at0(), g += boldOff + end + "2 x USD 1.50" + at282 + right + end + "USD 3.00\n";
    at0(), g += left + end + QByteArray(32, '=') + "\n";
    // Neither left nor boldOff is expected here: the rule above has already set the left side, and
    // bold has been off since the item's amount row.
    at0(), g += end + "Subtotal" + at282 + right + end + "USD 3.00\n";
    // Bold is switched on once and carries over to the amount, since moving to the right column
    // changes the alignment alone. The rule below turns it off.
    at0(), g += left + boldOn + end + "TOTAL" + at282 + right + end + "USD 3.00\n";
    at0(), g += left + boldOff + end + QByteArray(32, '=') + "\n";
    at0(), g += centre + boldOn + end + "PAYMENT\n";
    at0(), g += left + boldOff + end + "Cash\n";
    // 0x48 is the bar height, 72 dots. 0x0D counts the data that follow: 2 characters of "{B" and
    // 11 of the sale number make 13. No position command comes first, unlike the text rows.
    g += centre + end + "\x1D\x48\x02\x1D\x68\x48\x1D\x6B\x49\x0D" + "{BTM-T1-00042";
    // The centring sent before the barcode is still in force, so the two closing lines carry no
    // alignment command.
    at0(), g += end + "Thank you\n";
    at0(), g += end + "Powered by Tallymar\n";
    g += "\n\n\n\n\n\x1D\x56\x30";

    // Hex with spaces turns a mismatch into readable byte pairs; the raw stream holds control
    // characters and zeros.
    EXPECT_EQ(build(oneLineReceipt(), PrinterPaperSize::mm58, ReceiptTemplate::minimal).toHex(' '),
              g.toHex(' '));
}

// A line's text joins its columns with nothing between them, hence "2 x USD 1.50USD 3.00". The
// rules are 48 characters because 576 dots hold 48 characters of 12 dots. Later checks index
// doc.lines by position in this list, so an added row shifts them: the barcode is entry 24,
// counted from 0.
TEST(EscPosWriter, ClassicLayoutReadsBackLineByLine) {
    ReceiptData r = sampleReceipt();
    const EscPosDocument doc = read(r, PrinterPaperSize::mm80);
    const QStringList expected = {"Corner Shop",
                                  "",
                                  "12 Market Street",
                                  "Springfield",
                                  "555-0100",
                                  QString(48, '-'),
                                  "Sale #TM-T1-00042",
                                  "Mar 7, 2025 09:05",
                                  "Cashier: Dana",
                                  QString(48, '-'),
                                  "Tea",
                                  "2 x USD 1.50USD 3.00",
                                  "",
                                  "Sandwich",
                                  "1 x USD 4.25USD 4.25",
                                  "",
                                  QString(48, '='),
                                  "SubtotalUSD 7.25",
                                  "TOTALUSD 7.25",
                                  QString(48, '='),
                                  "",
                                  "PAYMENT",
                                  "Cash",
                                  "",
                                  "<barcode>",
                                  "",
                                  "Thank you",
                                  "Powered by Tallymar",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "<cut>"};
    EXPECT_EQ(doc.texts(), expected);
    EXPECT_EQ(doc.initialiseCount, 1);

    const auto& name = doc.lines[0].first();
    EXPECT_TRUE(name.bold);
    EXPECT_EQ(name.align, 'C');
    EXPECT_EQ(name.height, 2);
    EXPECT_EQ(name.width, 2);
    const auto& total = doc.lines[doc.find("TOTALUSD 7.25")];
    EXPECT_EQ(total.segments[1].height, 2);  // double height on 80 mm
    EXPECT_EQ(total.segments[1].width, 1);
    EXPECT_EQ(total.segments[1].align, 'R');
    // The amount ends 5 dots before the last dot, 575: 575 - 5 - 96 = 474. Double height leaves
    // the character width at 12 dots, so the sum is the same as for plain text. On 58 mm the same
    // sum gives the 282 of the byte test.
    EXPECT_EQ(total.segments[1].position, 575 - 5 - 8 * 12);
    EXPECT_EQ(doc.lines[24].barcodeData, "{BTM-T1-00042");
    EXPECT_EQ(doc.lines[24].barcodeHeight, 72);
    EXPECT_EQ(doc.lines[24].barcodeTextPosition, 2);

    // The narrow paper keeps the total at single height and its rules are 32 characters, 384 / 12.
    // find gives -1 when no line matches, which the last check relies on.
    const EscPosDocument narrow = read(r, PrinterPaperSize::mm58);
    EXPECT_EQ(narrow.lines[narrow.find("TOTALUSD 7.25")].segments[1].height, 1);
    EXPECT_NE(narrow.find(QString(32, '=')), -1);
}

// Compares whole streams on both papers, so a change made for just one of these two templates
// fails here. A deliberate difference means this test has to change with it.
TEST(EscPosWriter, ClassicAndModernGiveTheSameBytes) {
    for (auto paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80})
        EXPECT_EQ(build(sampleReceipt(), paper, ReceiptTemplate::classic),
                  build(sampleReceipt(), paper, ReceiptTemplate::modern));
}

TEST(EscPosWriter, MinimalLeavesOutLogoLargeNameAndBlankLines) {
    ReceiptData r = sampleReceipt();
    // The balance and the refund bring in optional sections, so the blank-line count below covers
    // them as well as the plain receipt.
    r.balanceDue = 1;
    r.refundedAt = QDateTime(QDate(2025, 3, 8), QTime(10, 0));
    const EscPosDocument doc = read(r, PrinterPaperSize::mm58, ReceiptTemplate::minimal);
    const auto& name = doc.lines[0].first();
    EXPECT_EQ(name.text, "Corner Shop");
    EXPECT_EQ(name.align, 'L');
    EXPECT_EQ(name.height, 1);
    EXPECT_EQ(doc.lines[1].first().align, 'L');  // address, left
    const QStringList texts = doc.texts();
    // A null QString compares equal to an empty one, so this counts blank lines.
    EXPECT_EQ(texts.count(QString()), 5);  // only the five feeds of the cut
    EXPECT_TRUE(texts.contains("REFUNDED Mar 8, 2025 10:00"));
}

// An empty payment list acts like a missing one: the payment method is printed instead of payment
// rows. A balance of 0.005 prints nothing, while 0.006 brings both the Paid and the Balance Due
// rows. A negative discount gives no row, and the one-character sale number gives no barcode.
TEST(EscPosWriter, PaymentsBalanceDiscountAndBarcodeFollowTheirConditions) {
    struct Case {
        std::optional<QList<ReceiptPaymentLine>> payments;
        double balance, discount;
        QString saleNumber;
        bool methodText, paymentRow, balanceRows, discountRow, barcode;
    };
    const QList<ReceiptPaymentLine> one = {{"Card", 7.25}};
    const Case cases[] = {
        {QList<ReceiptPaymentLine>{}, 0, 0, "TM-T1-00042", true, false, false, false, true},
        {one, 0.005, 0, "TM-T1-00042", false, true, false, false, true},
        {one, 0.006, 2, "TM-T1-00042", false, true, true, true, true},
        {std::nullopt, 0, -1, "x", true, false, false, false, false},
    };
    for (const auto& c : cases) {
        ReceiptData r = sampleReceipt();
        r.payments = c.payments;
        r.balanceDue = c.balance;
        r.discount = c.discount;
        // Set in each case, so the Paid row is seen to depend on the balance and not on the paid
        // amount.
        r.paid = 2;
        r.saleNumber = c.saleNumber;
        const EscPosDocument doc = read(r);
        const QStringList texts = doc.texts();
        EXPECT_EQ(texts.contains("Cash"), c.methodText);
        EXPECT_EQ(texts.contains("CardUSD 7.25"), c.paymentRow);
        EXPECT_EQ(texts.contains("PaidUSD 2.00"), c.balanceRows);
        // The balance of 0.006 is rounded to two decimals, so the smallest balance tried that
        // prints reads 0.01 and not 0.00.
        EXPECT_EQ(texts.contains("Balance DueUSD 0.01"), c.balanceRows);
        EXPECT_EQ(texts.contains("Discount-USD 2.00"), c.discountRow);
        EXPECT_EQ(texts.contains("<barcode>"), c.barcode);
        // The row is looked up just where it is expected; elsewhere find would give -1, which is
        // no valid index.
        if (c.balanceRows) {
            EXPECT_TRUE(doc.lines[doc.find("Balance DueUSD 0.01")].first().bold);
        }
    }
}

TEST(EscPosWriter, AmountsUseTheCurrencyCodeAndItsDecimals) {
    ReceiptData r = sampleReceipt();
    // The leading space and lower case are deliberate: the code is cleaned before it is printed
    // and before its decimals are chosen. Yen prints none and the dinar three, so 1500 becomes
    // 1,500 or 1,500.000.
    r.business.currency = " jpy";
    r.lines = {{"Ramen", 1, 1500, 1500}};
    r.subtotal = r.total = 1500;
    EXPECT_TRUE(read(r).texts().contains("1 x JPY 1,500JPY 1,500"));
    r.business.currency = "KWD";
    EXPECT_TRUE(read(r, PrinterPaperSize::mm80).texts().contains("SubtotalKWD 1,500.000"));
}

TEST(EscPosWriter, TextIsFoldedToPrintableAscii) {
    ReceiptData r = sampleReceipt();
    r.lines = {{"Café – 2×", 1, 1, 1},
               {QString::fromUtf8("Cake \xF0\x9F\x8E\x82"), 1, 1, 1},
               {"E£3 €5 “hi”\u00A0ok", 1, 1, 1}};
    r.labels.thankYou = QString::fromUtf8("شكرا");
    const QStringList texts = read(r).texts();
    EXPECT_TRUE(texts.contains("Caf? - 2x"));
    EXPECT_TRUE(texts.contains("Cake ??"));
    EXPECT_TRUE(texts.contains("EGP 3 EUR 5 \"hi\" ok"));
    EXPECT_TRUE(texts.contains("????"));
}

TEST(EscPosWriter, ColumnCapacitiesAndContinuationRows) {
    struct Case {
        int lineDots, from, to, capacity;
    };
    // The figures agree with a line cut into twelfths, less 5 dots, at 12 dots a character,
    // rounded down. Columns 7 to 12 of 384 dots span 160, and 155 / 12 leaves 12; on 576 dots they
    // span 240, and 235 / 12 leaves 19.
    const Case cases[] = {{384, 0, 7, 18}, {384, 7, 12, 12}, {384, 0, 4, 10}, {384, 4, 12, 20},
                          {576, 0, 7, 27}, {576, 7, 12, 19}, {576, 0, 4, 15}, {576, 4, 12, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(EscPosGenerator(c.lineDots).columnCapacity(c.from, c.to, {}), c.capacity);

    ReceiptData r = sampleReceipt();
    // "1234567 x USD 1,234,567.25" has 26 characters, and the left column of 58 mm paper takes 18.
    // The text is cut at exactly 18, even inside a number, and the other 8 go on a second row that
    // starts at dot 0 and leaves the amount column empty.
    r.lines = {{"Big", 1234567, 1234567.25, 1}};
    const EscPosDocument doc = read(r);
    const int i = doc.find("Big");
    EXPECT_EQ(doc.lines[i + 1].columns(), (QStringList{"1234567 x USD 1,23", "USD 1.00"}));
    EXPECT_EQ(doc.lines[i + 2].columns(), (QStringList{"4,567.25", ""}));
    EXPECT_EQ(doc.lines[i + 2].segments[0].position, 0);
}

class EscPosLogo : public ::testing::Test {
protected:
    void SetUp() override {
        // Saving an image does not create folders, so the logo folder has to exist before a test
        // calls save. The locator gets the temporary folder as its root and business_logos as the
        // folder for logos.
        QDir(tmp.path()).mkpath("business_logos");
        assets = std::make_unique<ReceiptAssetLocator>(QStringList{tmp.path()},
                                                       QStringList{tmp.file("business_logos")});
    }
    // Hands back the relative path unchanged, the form in which a test then gives the logo to
    // withLogo.
    QString save(const QString& rel, const QImage& image) {
        image.save(tmp.file(rel), "PNG");
        return rel;
    }
    EscPosDocument withLogo(const QString& path, PrinterPaperSize paper = PrinterPaperSize::mm58,
                            ReceiptTemplate t = ReceiptTemplate::classic) {
        return readEscPos(build(sampleReceipt(), paper, t, path, *assets));
    }
    TempDir tmp;
    std::unique_ptr<ReceiptAssetLocator> assets;
};

TEST_F(EscPosLogo, TransparentLogoPrintsItsOpaquePartsOnly) {
    // A black ring on a transparent page: the margin is trimmed, the hole stays white.
    QImage img(100, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.fillRect(30, 10, 40, 40, Qt::black);
        // Painting a transparent colour in the default mode would leave the black square as it is.
        // Clear mode erases the pixels and so makes the hole.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(40, 20, 20, 20, Qt::transparent);
    }
    const QString path = save("business_logos/ring.png", img);
    // The trimmed ring is 40 by 40 pixels and grows to the full square of each paper, 240 or 400
    // dots, so the height equals the width.
    for (auto [paper, width] :
         {std::pair{PrinterPaperSize::mm58, 240}, {PrinterPaperSize::mm80, 400}}) {
        const EscPosDocument doc = withLogo(path, paper);
        ASSERT_EQ(doc.lines[0].kind, EscPosLine::Kind::image);
        EXPECT_EQ(doc.lines[0].align, 'C');
        EXPECT_EQ(doc.lines[0].imageBytesPerRow, width / 8);
        EXPECT_EQ(doc.lines[0].imageHeight, width);
        EXPECT_EQ(doc.lines[1].kind, EscPosLine::Kind::blank);
        const QByteArray& data = doc.lines[0].imageData;
        // Offset of the first byte in the middle row: on 58 mm, 120 rows of 30 bytes make 3600.
        // Adding width / 16 = 15 bytes moves to dot 120, the centre of the hole, which spans dots
        // 60 to 180. The byte at mid itself lies on the left side of the ring.
        const int mid = width / 2 * (width / 8);
        EXPECT_EQ(uchar(data[0]), 0xFF);                 // ring: printed
        EXPECT_EQ(uchar(data[mid + width / 16]), 0x00);  // hole: not printed
        EXPECT_EQ(uchar(data[mid]), 0xFF);
    }
    EXPECT_EQ(withLogo(path, PrinterPaperSize::mm58, ReceiptTemplate::minimal).lines[0].kind,
              EscPosLine::Kind::text);
}

// Covers an unresolved reference, a missing file, an all-white picture, a file that does not
// decode and a blank path. outside.png exists but lies beside the logo folder, and is tried by
// relative path, by absolute path and through "..". In each case the receipt must still print,
// starting with the shop name.
TEST_F(EscPosLogo, AnyUnusableLogoMeansNoLogo) {
    QImage plain(50, 50, QImage::Format_RGB32);
    plain.fill(Qt::white);
    save("business_logos/plain.png", plain);
    QImage dot(10, 10, QImage::Format_RGB32);
    dot.fill(Qt::black);
    save("outside.png", dot);
    QFile junk(tmp.file("business_logos/junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    // Closing flushes the bytes to disk, so the decoder finds the junk content and not an empty
    // file.
    junk.close();

    for (const QString& path : {QString("sync_asset:abc"), QString("business_logos/missing.png"),
                                QString("business_logos/plain.png"), QString("outside.png"),
                                tmp.file("outside.png"), QString("business_logos/../outside.png"),
                                QString("business_logos/junk.png"), QString("   ")}) {
        const EscPosDocument doc = withLogo(path);
        EXPECT_EQ(doc.lines[0].kind, EscPosLine::Kind::text) << path.toStdString();
        EXPECT_EQ(doc.lines[0].text(), "Corner Shop");
    }
}

// The receipt's lines with the logo and the blank line after it taken out.
QStringList withoutLogo(const EscPosDocument& doc) {
    QStringList texts = doc.texts();
    // The image and its blank line leave together, which makes the rest comparable with a receipt
    // built without a logo. A list that does not start with an image comes back unchanged.
    if (!texts.isEmpty() && texts.first() == "<image>")
        texts.erase(texts.begin(), texts.begin() + 2);
    return texts;
}

// A logo of every shape prints as one raster image that fits the paper's box, or not at all;
// whatever its pixels, the stream reads back as the receipt's own commands and nothing else.
TEST_F(EscPosLogo, ExtremeShapesAreFittedOrLeftOutAndNeverSpillIntoCommands) {
    struct Case {
        int width, height;
        bool printed;
        QSize fitted58, fitted80;  // when printed
    };
    // The longer side is scaled to the box, 240 or 400 dots, and the other follows: 50 by 1000 on
    // 58 mm is scaled by 0.24 to 12 by 240. A height of 70000 would wrap to 4464 in 16 bits, so
    // the printer would take the remaining rows for commands.
    const Case cases[] = {
        {50, 1000, true, {12, 240}, {20, 400}},    // tall, at the ratio the guard still takes
        {1000, 50, true, {240, 12}, {400, 20}},    // wide
        {300, 600, true, {120, 240}, {200, 400}},  // taller than wide: capped at the box
        {1, 3000, false, {}, {}},                  // a sliver: refused when decoded
        {1, 70000, false, {}, {}},                 // would wrap the command's 16-bit height
        {4097, 4097, false, {}, {}},               // more pixels than any logo needs
    };
    // Built once, for 80 mm, so the comparison in the loop is limited to that paper; the 58 mm
    // receipt has shorter rules and would differ for that reason alone.
    const QStringList plain = readEscPos(build(sampleReceipt(), PrinterPaperSize::mm80)).texts();
    for (const Case& c : cases) {
        // Black, except a white top-left pixel so the trim keeps the whole picture; rows of
        // "ESC p" bytes would open the cash drawer if the printer read them as commands.
        QImage img(c.width, c.height, QImage::Format_RGB32);
        img.fill(Qt::black);
        for (int x = 0; x < c.width; x += 8) img.setPixel(x, c.height / 2, qRgb(255, 255, 255));
        img.setPixel(0, 0, qRgb(255, 255, 255));
        const QString path =
            save(QString("business_logos/%1x%2.png").arg(c.width).arg(c.height), img);
        for (auto [paper, fitted] : {std::pair{PrinterPaperSize::mm58, c.fitted58},
                                     {PrinterPaperSize::mm80, c.fitted80}}) {
            const std::string what = QString("%1x%2 on %3 mm")
                                         .arg(c.width)
                                         .arg(c.height)
                                         .arg(paper == PrinterPaperSize::mm58 ? 58 : 80)
                                         .toStdString();
            QElapsedTimer clock;
            clock.start();
            const QByteArray bytes =
                build(sampleReceipt(), paper, ReceiptTemplate::classic, path, *assets);
            EXPECT_LT(clock.elapsed(), 20000) << what;   // a generous bound: seconds, not minutes
            EXPECT_LT(bytes.size(), 32 * 1024) << what;  // a full box is 20,000 bytes
            // Declared outside the macro, because a variable declared inside its statement would
            // be out of scope for the checks below.
            EscPosDocument doc;
            ASSERT_NO_THROW(doc = readEscPos(bytes)) << what;
            if (paper == PrinterPaperSize::mm80) {
                EXPECT_EQ(withoutLogo(doc), plain) << what;
            }
            EXPECT_EQ(doc.texts().count("<image>"), c.printed ? 1 : 0) << what;
            if (!c.printed) {
                EXPECT_EQ(doc.lines[0].text(), "Corner Shop") << what;
                continue;
            }
            ASSERT_EQ(doc.lines[0].kind, EscPosLine::Kind::image) << what;
            // Rows are padded to whole bytes, so the width is rounded up: 12 dots take (12 + 7) /
            // 8 = 2 bytes, and 20 dots take 3.
            EXPECT_EQ(doc.lines[0].imageBytesPerRow, (fitted.width() + 7) / 8) << what;
            EXPECT_EQ(doc.lines[0].imageHeight, fitted.height()) << what;
            // Tests the top bit alone because the rest of the last byte may be padding. In a
            // 12-dot row that byte covers dots 8 to 15, of which 12 to 15 lie outside the picture;
            // dot 8 is real and must print black.
            EXPECT_EQ(uchar(doc.lines[0].imageData.back()) & 0x80, 0x80) << what;
        }
    }
}

// A vector logo, whatever its name, is never drawn for the roll.
TEST_F(EscPosLogo, AVectorLogoIsLeftOut) {
    // The same SVG content is written under both names, so a check of the file extension alone
    // would let the .png one through.
    for (const char* name : {"business_logos/vector.png", "business_logos/vector.svg"}) {
        ASSERT_TRUE(picture_files::write(tmp.file(name), picture_files::svg()));
        const EscPosDocument doc = withLogo(name);
        EXPECT_EQ(doc.texts().count("<image>"), 0) << name;
        EXPECT_EQ(doc.lines[0].text(), "Corner Shop") << name;
    }
}

// Sizes are checked before anything is written, so a refused command leaves the stream as it was
// and the generator can still be used.
TEST(EscPosGenerator, RefusesRasterAndBarcodeFieldsThatWouldWrap) {
    EscPosGenerator gen(576);
    gen.initialise();
    const QByteArray before = gen.bytes();
    // A height of 65536 is one more than 16 bits hold, and a width of 8 * 65536 dots makes 65536
    // bytes per row, which overflows the same way. The third size is an empty image.
    for (const QSize size : {QSize(8, 65536), QSize(8 * 65536, 1), QSize(0, 0)}) {
        QImage img(size, QImage::Format_Grayscale8);
        img.fill(0);
        EXPECT_THROW(gen.image(img), std::invalid_argument) << size.width() << "x" << size.height();
    }
    EXPECT_THROW(gen.barcode128(QByteArray(256, 'A')), std::invalid_argument);
    EXPECT_EQ(gen.bytes(), before) << "a refused command writes nothing";

    // The largest values still accepted: 65535 rows and 255 bytes of barcode data. Reading them
    // back as exactly two items shows that neither count wrapped.
    QImage fits(8, 65535, QImage::Format_Grayscale8);
    fits.fill(255);
    gen.image(fits);
    gen.barcode128(QByteArray(255, 'A'));
    EXPECT_EQ(readEscPos(gen.bytes()).texts(), (QStringList{"<image>", "<barcode>"}));
}

// The barcode command counts its data ("{B" and the number) in one byte: up to 253
// characters of sale number get their barcode, a longer one is printed as text only.
TEST(EscPosWriter, ASaleNumberPastTheBarcodeLengthPrintsAsTextOnly) {
    for (const int length : {253, 254, 400}) {
        ReceiptData r = sampleReceipt();
        // The prefix has 6 characters, so length - 6 sevens bring the number to the exact length.
        // With the 2 characters of "{B", 253 makes 255, the most one byte can count.
        r.saleNumber = "TM-T1-" + QString(length - 6, '7');
        const EscPosDocument doc = readEscPos(build(r, PrinterPaperSize::mm80));
        const QStringList texts = doc.texts();
        if (length <= 253) {
            const int at = texts.indexOf("<barcode>");
            ASSERT_GE(at, 0) << length;
            EXPECT_EQ(doc.lines[at].barcodeData, "{B" + r.saleNumber.toLatin1()) << length;
            // The list is searched for the bare number as a whole line, so the "Sale #" heading
            // does not count. With a barcode the number must not be printed a second time as text.
            EXPECT_EQ(texts.count(r.saleNumber), 0) << length;
        } else {
            EXPECT_FALSE(texts.contains("<barcode>")) << length;
            const int at = texts.indexOf(r.saleNumber);
            ASSERT_GE(at, 0) << length;
            EXPECT_EQ(doc.lines[at].first().align, 'C');
            // The text takes the barcode's place in the layout: one blank line, then the thank-you
            // line. The number is one entry in the list even at 400 characters, far past the 48 of
            // a row.
            EXPECT_EQ(texts.at(at + 2), "Thank you") << length;
        }
        EXPECT_EQ(texts.back(), "<cut>") << length;
    }
}

// A sale number from another device may hold braces, which open functions (a code set, a
// shift) inside the barcode's data: each is sent as the pair that stands for a brace. A line
// feed, which code set B cannot hold, prints the number as text only.
TEST(EscPosWriter, BarcodeDataHoldOnlyWhatCodeSetBCarries) {
    const struct {
        const char* saleNumber;
        const char* data;  // none: no barcode
    } cases[] = {{"{-{", "{B{{-{{"},
                 {"{{", "{B{{{{"},
                 {"{A", nullptr},  // shown as "A", too short for a barcode
                 {"-\n-", nullptr},
                 {"\n\n", nullptr},
                 {"TM-T1-00042", "{BTM-T1-00042"}};
    for (const auto& c : cases) {
        ReceiptData r = sampleReceipt();
        r.saleNumber = QString::fromLatin1(c.saleNumber);
        EscPosDocument doc;
        ASSERT_NO_THROW(doc = readEscPos(build(r))) << c.saleNumber;
        const int at = doc.texts().indexOf("<barcode>");
        if (!c.data) {
            EXPECT_EQ(at, -1) << c.saleNumber;
            // Without a barcode the receipt must still run through to the cut, so an unusual sale
            // number does not end the print early.
            EXPECT_EQ(doc.texts().back(), "<cut>") << c.saleNumber;
            continue;
        }
        ASSERT_GE(at, 0) << c.saleNumber;
        EXPECT_EQ(doc.lines[at].barcodeData, c.data) << c.saleNumber;
    }
}

}  // namespace
