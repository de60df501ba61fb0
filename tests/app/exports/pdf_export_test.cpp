/*
 * Checks the PDF export at three depths: the document built from products, the placed items that
 * layoutPdfExport makes of a document, and the rendered PDF as Poppler reads it back. The layout
 * and render cases start from a plain two-column list and change only what they test. Layout cases
 * compare positions in points, often one block against the block above it, so a changed gap or
 * size shows where it happens. Render cases read page count, text, fonts or pixels from the
 * finished PDF, and some hold them against the layout of the same document.
 */
#include <gtest/gtest.h>

#include "core/export/pdf_export_layout.h"
#include "features/products/presentation/product_stock_pdf.h"
#include "l10n/app_localizations.h"
#include "support/ui/poppler.h"

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Row names are padded to three digits, so 150 rows run from row-000 to row-149 and the last one
// can be searched for by name. With 0 rows the headers and the summary stay, and a caller can put
// in rows of its own.
PdfExportDocument listOf(int rows, PdfExportPage page = PdfExportPage::landscape()) {
    PdfExportDocument doc;
    doc.page = page;
    doc.title = "Rows";
    doc.generatedLine = "Generated: 2026-02-03 09:05 | Rows: " + QString::number(rows);
    doc.table.headers = {"Name", "Value"};
    for (int i = 0; i < rows; ++i)
        doc.table.rows.append(
            {QStringLiteral("row-%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i)});
    doc.summary = {pdfSummaryRow("Total rows", QString::number(rows))};
    return doc;
}

// Keeps the order in which the items stand on the page, and callers index by it: cells come row by
// row, so with two columns index 2 starts the second row. A role with no item gives an empty list,
// so calling first() on the result needs at least one match.
QList<PdfExportItem> itemsOf(const PdfExportPageLayout& page, PdfExportItem::Role role) {
    QList<PdfExportItem> out;
    for (const PdfExportItem& item : page.items)
        if (item.role == role) out << item;
    return out;
}

}  // namespace

// A folded sign becomes its three-letter code and a space while the text around it stays: "£2 ¥3"
// gives "GBP 2 JPY 3". The dollar sign, the rupee sign and the dash pass through unchanged.
TEST(SafePdfText, FoldsOnlyTheFourCurrencySigns) {
    const std::pair<const char*, const char*> cases[] = {
        {"₦1,500.00", "NGN 1,500.00"}, {"€5.00", "EUR 5.00"},
        {"£2 ¥3", "GBP 2 JPY 3"},      {"$5.00", "$5.00"},
        {"₹9 – ok", "₹9 – ok"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(safePdfText(q(in)), q(out)) << in;
    // Label and value are both folded. The space after the code comes even at the end of the text,
    // hence the trailing space in "Due EUR ".
    const PdfSummaryRow row = pdfSummaryRow(q("Due €"), q("₦7"));
    EXPECT_EQ(row.label, q("Due EUR "));
    EXPECT_EQ(row.value, q("NGN 7"));
}

TEST(PdfExportLayout, PlacesTheStandardBlocksWithTheirSizesColoursAndGaps) {
    const PdfExportLayout layout = layoutPdfExport(listOf(3));
    // A4 on its side, in points of 1/72 inch. With a margin of 20 on both sides, 801.89 is left
    // for the table.
    EXPECT_EQ(layout.pageSize, QSizeF(841.89, 595.28));
    ASSERT_EQ(layout.pages.size(), 1);
    const PdfExportPageLayout& page = layout.pages.first();
    const PdfExportItem title = itemsOf(page, PdfExportItem::Role::title).first();
    const PdfExportItem generated = itemsOf(page, PdfExportItem::Role::generatedLine).first();
    const QList<PdfExportItem> header = itemsOf(page, PdfExportItem::Role::headerCell);
    const QList<PdfExportItem> body = itemsOf(page, PdfExportItem::Role::bodyCell);
    const PdfExportItem box = itemsOf(page, PdfExportItem::Role::summaryBox).first();

    EXPECT_EQ(title.rect.topLeft(), QPointF(20, 20));
    EXPECT_EQ(title.style.size, 18);
    EXPECT_TRUE(title.style.bold);
    // The gap counts from the bottom of the title, not from the page edge, so the check holds
    // whatever height the font gives the title.
    EXPECT_DOUBLE_EQ(generated.rect.top(), title.rect.bottom() + 4);
    EXPECT_EQ(generated.style.size, 10);
    EXPECT_EQ(generated.style.color, QColor("#616161"));
    ASSERT_EQ(header.size(), 2);
    EXPECT_DOUBLE_EQ(header[0].rect.top(), generated.rect.bottom() + 10);
    EXPECT_EQ(header[0].fill, QColor("#455A64"));
    EXPECT_EQ(header[0].style.color, QColor(Qt::white));
    EXPECT_EQ(header[0].style.size, 9);
    EXPECT_TRUE(header[0].style.bold);
    EXPECT_EQ(header[0].textRect, header[0].rect.adjusted(6, 4, -6, -4));
    EXPECT_DOUBLE_EQ(header[0].rect.left(), 20);
    EXPECT_NEAR(header[1].rect.right(), 841.89 - 20, 1e-9) << "the table spans the page";
    // Three rows of two cells. Header cells have a role of their own and are not counted here.
    ASSERT_EQ(body.size(), 6);
    EXPECT_EQ(body[0].style.size, 8);
    EXPECT_FALSE(body[0].fill);
    EXPECT_GT(body[0].borderWidth, 0);
    // The last cell can stand for its whole row, because the cells of a row share one height.
    EXPECT_DOUBLE_EQ(box.rect.top(), body.last().rect.bottom() + 10);
    EXPECT_DOUBLE_EQ(box.rect.width(), 280);
    // The box ends at the right margin, 821.89, so with its width of 280 it starts at 541.89.
    EXPECT_NEAR(box.rect.right(), 841.89 - 20, 1e-9);
    EXPECT_EQ(box.borderColor, QColor("#BDBDBD"));
    EXPECT_EQ(box.radius, 4);
    const QList<PdfExportItem> summary = itemsOf(page, PdfExportItem::Role::summaryText);
    // One summary row gives two texts: the label first, in regular weight, then the value, bold
    // and set to the right.
    ASSERT_EQ(summary.size(), 2);
    EXPECT_DOUBLE_EQ(summary[0].textRect.left(), box.rect.left() + 10);
    EXPECT_DOUBLE_EQ(summary[0].textRect.top(), box.rect.top() + 10);
    EXPECT_FALSE(summary[0].style.bold);
    EXPECT_TRUE(summary[1].style.bold);
    EXPECT_EQ(summary[1].align, PdfAlign::right);
}

TEST(PdfExportLayout, ALongTableFlowsOverPagesWithItsHeaderOnEachAndStaysInsideTheMargins) {
    for (const PdfExportPage& setup : {PdfExportPage::landscape(), PdfExportPage::portrait()}) {
        const PdfExportLayout layout = layoutPdfExport(listOf(150, setup));
        // More than two pages guarantees a page between the first and the last, one that carries
        // table rows alone.
        ASSERT_GT(layout.pages.size(), 2);
        int rows = 0;
        for (int i = 0; i < layout.pages.size(); ++i) {
            const PdfExportPageLayout& page = layout.pages[i];
            for (const PdfExportItem& item : page.items) {
                // The tolerance absorbs floating-point sums. The lower limit is 575.28 in
                // landscape and 821.89 in portrait.
                EXPECT_GE(item.rect.top(), 20 - 1e-9);
                EXPECT_LE(item.rect.bottom(), layout.pageSize.height() - 20 + 1e-9);
            }
            EXPECT_EQ(itemsOf(page, PdfExportItem::Role::headerCell).size(), 2) << "page " << i;
            if (i > 0) EXPECT_EQ(page.items.first().role, PdfExportItem::Role::headerCell);
            // Two body cells make a row. The sum over the pages must come to 150, so a row dropped
            // or repeated at a page break shows up.
            rows += int(itemsOf(page, PdfExportItem::Role::bodyCell).size()) / 2;
        }
        EXPECT_EQ(rows, 150);
        EXPECT_EQ(itemsOf(layout.pages.last(), PdfExportItem::Role::summaryBox).size(), 1);
    }
}

TEST(PdfExportLayout, AColumnTooWideForThePageWrapsWhileNarrowOnesKeepTheirWidth) {
    PdfExportDocument doc = listOf(0);
    // The first cell holds 660 characters, far more than one line takes. The second row is short,
    // to compare heights with.
    doc.table.rows = {{QString("long words ").repeated(60), "7"}, {"short", "8"}};
    const PdfExportPageLayout page = layoutPdfExport(doc).pages.first();
    const QList<PdfExportItem> body = itemsOf(page, PdfExportItem::Role::bodyCell);
    ASSERT_EQ(body.size(), 4);
    // The two columns together fill exactly the space between the margins, 801.89, so the long
    // column gets what the narrow one leaves.
    EXPECT_NEAR(body[0].rect.width() + body[1].rect.width(), 841.89 - 40, 1e-6);
    EXPECT_LT(body[1].rect.width(), 80) << "the number column keeps its own width";
    EXPECT_GT(body[0].textRect.height(), 3 * body[2].textRect.height()) << "the long text wraps";
    EXPECT_EQ(body[1].rect.height(), body[0].rect.height()) << "a row is as high as its tallest";
}

TEST(PdfExportRender, PopplerReadsTheA4PagesAndTheirText) {
    PopplerReader landscape(renderPdfExport(listOf(150)));
    EXPECT_TRUE(landscape.info().contains("Page size:       841.89 x 595.28 pts (A4)"))
        << landscape.info().toStdString();
    EXPECT_TRUE(landscape.info().contains("Title:           Rows"));
    const int pages = landscape.pages();
    // The renderer must break pages where the layout does, so both are run on equal documents.
    EXPECT_EQ(pages, layoutPdfExport(listOf(150)).pages.size());
    EXPECT_TRUE(landscape.text(1).contains("Generated: 2026-02-03 09:05 | Rows: 150"));
    EXPECT_TRUE(landscape.text(2).contains("Name")) << "the header again on the next page";
    // Poppler's pages count from 1, so the page count is also the number of the last page, where
    // the last row and the summary stand.
    EXPECT_TRUE(landscape.text(pages).contains("row-149"));
    EXPECT_TRUE(landscape.text(pages).contains("Total rows"));

    PopplerReader portrait(renderPdfExport(listOf(3, PdfExportPage::portrait())));
    EXPECT_TRUE(portrait.info().contains("Page size:       595.28 x 841.89 pts (A4)"))
        << portrait.info().toStdString();
    EXPECT_EQ(portrait.pages(), 1);
}

TEST(ProductStockPdf, ShowsEveryProductWithTheTotals) {
    const auto t = lookupAppLocalizations(QLocale("en"));
    ProductEntity tea;
    tea.id = "p1";
    tea.name = "Tea, green";
    tea.price = 1500;
    tea.stockQty = -2;
    tea.sku = "  SKU-1 ";
    tea.categoryId = "c1";
    ProductEntity cake;
    cake.id = "p2";
    cake.name = "Cake";
    cake.price = 7.5;
    cake.stockQty = 5;
    cake.sku = "  ";
    cake.categoryId = "gone";
    cake.isAvailable = false;
    // The two products cover the odd values: " SKU-1 " is trimmed, a blank SKU and a category id
    // without a name become "-", and the seconds of 09:05:07 are dropped. The stock total is a
    // plain sum, -2 + 5 = 3, and only the tea counts as available.
    const PdfExportDocument doc = productStockPdf({tea, cake}, {{"c1", "Drinks"}}, "NGN",
                                                  QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)), *t);
    EXPECT_EQ(doc.title, "Product Stock Export");
    EXPECT_EQ(doc.generatedLine, "Generated: 2026-02-03 09:05 | Products: 2");
    EXPECT_EQ(doc.table.headers,
              QStringList({"Product", "SKU", "Category", "Price", "Stock Qty", "Available"}));
    EXPECT_EQ(doc.table.rows[0],
              QStringList({"Tea, green", "SKU-1", "Drinks", "NGN 1,500.00", "-2", "Yes"}));
    EXPECT_EQ(doc.table.rows[1], QStringList({"Cake", "-", "-", "NGN 7.50", "5", "No"}));
    ASSERT_EQ(doc.summary.size(), 3);
    EXPECT_EQ(doc.summary[0].label, "Total products");
    EXPECT_EQ(doc.summary[1].label, "Total stock qty");
    EXPECT_EQ(doc.summary[1].value, "3");
    EXPECT_EQ(doc.summary[2].label, "Available products");
    EXPECT_EQ(doc.summary[2].value, "1");

    const QString text = PopplerReader(renderPdfExport(doc)).text();
    for (const char* expected : {"Product Stock Export", "Tea, green", "NGN 1,500.00", "SKU-1",
                                 "Drinks", "Total stock qty", "Available products"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

// What the screens show reaches the PDF: an emoji in a product name through the emoji
// fallback font, and an Arabic title whole, set from the right as Arabic reads and as tall as
// its script, so the line below stays clear of it.
TEST(PdfExportRender, AnEmojiInANameIsDrawnWithTheEmojiFont) {
    PdfExportDocument doc = listOf(1);
    doc.table.rows[0][0] = q("Cola 🥤 cold");
    PopplerReader reader(renderPdfExport(doc));
    // The text keeps its words; the emoji's glyph comes from the fallback font, embedded.
    EXPECT_TRUE(reader.text(1).contains(q("Cola"))) << reader.text(1).toStdString();
    EXPECT_TRUE(reader.fonts().contains("Symbola")) << reader.fonts().toStdString();

    // This sign fits in a single UTF-16 unit, unlike the cup above, which takes a surrogate pair.
    // Here the sign itself must come back in the extracted text.
    doc.table.rows[0][0] = q("☕ Coffee");
    EXPECT_TRUE(PopplerReader(renderPdfExport(doc)).text(1).contains(q("☕ Coffee")));
}

TEST(PdfExportRender, AnArabicTitleStartsAtTheRightAndKeepsClearOfTheLineBelow) {
    PdfExportDocument doc = listOf(1);
    doc.title = q("تصدير مخزون المنتجات");
    const PdfExportLayout layout = layoutPdfExport(doc);
    const PdfExportItem title = itemsOf(layout.pages[0], PdfExportItem::Role::title).first();
    const PdfExportItem generated =
        itemsOf(layout.pages[0], PdfExportItem::Role::generatedLine).first();
    PopplerReader reader(renderPdfExport(doc));
    // The scan below uses layout points as pixel positions, so it relies on the image having one
    // pixel per point.
    const QImage page = reader.image(1);
    ASSERT_FALSE(page.isNull());
    // Ink of the title's band: all of it in the right half, none below the band.
    int left = page.width(), right = 0, bottom = 0;
    for (int y = int(title.rect.top()); y < int(generated.rect.top()); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Pixels lighter than mid-grey count as paper, which leaves out the pale edges of
            // smoothed glyphs.
            if (qGray(page.pixel(x, y)) > 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GT(left, page.width() / 2) << "the title reads from the right";
    // This also catches an empty band: without ink, left keeps the page width and passes the check
    // above, but right stays 0 and fails here.
    EXPECT_GE(right, int(title.rect.right()) - 3);
    // The scan runs on through the gap down to the next line, so ink that hangs out of the title's
    // rectangle is seen and fails here.
    EXPECT_LT(bottom, int(title.rect.bottom()) + 1);
    EXPECT_LE(title.rect.bottom(), generated.rect.top());
}
