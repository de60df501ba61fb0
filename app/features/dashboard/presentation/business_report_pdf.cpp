/*
 * Paints a ReportBundle as a paged A4 PDF and returns its bytes. businessReportPdf sets up a
 * writer over a memory buffer, then passes headings, lines and tables in reading order to one
 * Flow, which measures a block, breaks the page if needed, draws it and moves down. The vertical
 * position inside Flow is the state the sections share, so the order of calls is the order on
 * paper. Painting must end before the bytes are complete.
 */
#include "features/dashboard/presentation/business_report_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <vector>

#include "core/csv/export_stamp.h"
#include "core/export/pdf_export_document.h"
#include "core/utils/money_format.h"
#include "l10n/app_localizations.h"

namespace {

// A4 in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm gives 841.89. Flow computes with these
// numbers and doesn't ask the writer, so they must agree with the page layout set in
// businessReportPdf.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 20;
constexpr double kBodySize = 9;

// The header decides how many columns are drawn. A shorter row is filled up with blank cells, so a
// row should hold its cells in header order.
struct Table {
    QStringList header;
    std::vector<QStringList> rows;
};

// Lays blocks down a page in points, starting a new page when the next does not fit.
class Flow {
public:
    // At 72 dots per inch one painter unit is one point.
    Flow(QPdfWriter& writer, QPainter& painter) : writer_(writer), p_(painter) {}

    // Moves down without a page check; the next block that asks for room does that.
    void gap(double points) { y_ += points; }
    // A heading starts a new page rather than stand alone at the foot of one.
    void keepRoom(double points) { room(points); }

    void text(const QString& line, double size, bool bold, const QColor& color = Qt::black) {
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSizeF(size);
        font.setBold(bold);
        // Measured against the writer, so that the height found here matches the resolution the
        // text is drawn at. The box is 10000 high to leave wrapping limited by width alone.
        const QFontMetricsF metrics(font, &writer_);
        const QRectF box(kMargin, 0, kPageWidth - 2 * kMargin, 10000);
        const QRectF needed = metrics.boundingRect(box, Qt::TextWordWrap, line);
        // Must come before drawing, because it may set y_ back to the top of a new page.
        room(needed.height());
        p_.setFont(font);
        p_.setPen(color);
        p_.drawText(QRectF(kMargin, y_, box.width(), needed.height()), Qt::TextWordWrap, line);
        y_ += needed.height();
    }

    void table(const Table& table) {
        QFont font(QStringLiteral("Helvetica"));
        // Tables with more than 8 columns get smaller type to keep narrow cells readable.
        const double size = table.header.size() > 8 ? 5.5 : 8;
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, &writer_);
        const double width = kPageWidth - 2 * kMargin;
        const int columns = int(table.header.size());
        // The first column (names) takes a larger share.
        const double first = columns > 8 ? width * 0.16 : width / columns * 1.6;
        // The other columns split what is left evenly. With 3 columns of 555.28 points in all, the
        // first takes 185.09 * 1.6 = 296.15 and the others 129.57 each.
        const double other = columns > 1 ? (width - first) / (columns - 1) : width;
        // The tallest wrapped cell sets the row height. The 6 points taken off the width and added
        // to the height are the 3-point padding on both sides that draw applies; change them
        // together.
        auto rowHeight = [&](const QStringList& cells) {
            double h = 0;
            for (int i = 0; i < cells.size(); ++i) {
                const double w = (i == 0 ? first : other) - 6;
                h = std::max(
                    h, metrics.boundingRect(QRectF(0, 0, w, 10000), Qt::TextWordWrap, cells[i])
                           .height());
            }
            return h + 6;
        };
        auto draw = [&](const QStringList& cells, bool header) {
            const double h = rowHeight(cells);
            // Room is asked for per row, so a long table breaks between rows. y_ is read after
            // this call, as a break changes it.
            room(h);
            QFont f = font;
            f.setBold(header);
            p_.setFont(f);
            double x = kMargin;
            for (int i = 0; i < columns; ++i) {
                const double w = i == 0 ? first : other;
                const QRectF cell(x, y_, w, h);
                // The fill goes first, or it would cover the border and the text.
                if (header) p_.fillRect(cell, QColor(0xEE, 0xEE, 0xEE));
                p_.setPen(QPen(QColor(0x99, 0x99, 0x99), 0.5));
                p_.drawRect(cell);
                p_.setPen(Qt::black);
                p_.drawText(cell.adjusted(3, 3, -3, -3), Qt::TextWordWrap,
                            i < cells.size() ? cells[i] : QString());
                x += w;
            }
            y_ += h;
        };
        draw(table.header, true);
        for (const QStringList& row : table.rows) draw(row, false);
    }

private:
    void room(double height) {
        // The second test stops a block taller than a page from leaving an empty page behind it.
        // The limit is 821.89: at y_ 800 a block of 15 fits, while one of 30 moves to a new page.
        if (y_ + height > kPageHeight - kMargin && y_ > kMargin) {
            writer_.newPage();
            y_ = kMargin;
        }
    }

    QPdfWriter& writer_;
    QPainter& p_;
    // Top of the next block, measured from the top edge of the page.
    double y_ = kMargin;
};

QString n(int64_t value) { return QString::number(value); }

}  // namespace

QByteArray businessReportPdf(const ReportBundle& b, const QString& businessName,
                             const QString& currency, const AppLocalizations& t,
                             const QDateTime& now) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Makes one painter unit one point, which the sizes and positions in Flow rely on.
    writer.setResolution(72);
    // Zero margins put the origin at the corner of the paper, leaving kMargin as the one margin
    // applied. The layout is set before the painter starts so that the first page has it.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setTitle(t.businessReportsTitle(businessName));
    QPainter painter(&writer);
    Flow flow(writer, painter);
    auto money = [&currency](double v) { return formatMoney(currency, v); };
    // The gap comes before the page check, so it isn't carried over to the top of a new page. With
    // 60 points asked for, a heading that would start at 770 moves on, as 830 is past 821.89.
    auto heading = [&](const QString& text) {
        flow.gap(12);
        flow.keepRoom(60);
        flow.text(text, kBodySize, true);
        flow.gap(6);
    };

    flow.text(safePdfText(t.businessReportsTitle(businessName)), 18, true);
    flow.gap(4);
    flow.text(safePdfText(t.generatedWithSalesCount(formatExportDate(now), b.salesCount)), 10,
              false, Qt::gray);
    flow.gap(12);
    flow.text(t.profitAnalysis(), kBodySize, true);
    flow.gap(6);
    QStringList bullets = {QStringLiteral("Revenue: ") + money(b.revenue),
                           QStringLiteral("Estimated cost: ") + money(b.estimatedCost),
                           QStringLiteral("Gross profit: ") + money(b.grossProfit)};
    // The minus sign belongs to the label and the amount stays positive. Without expenses the line
    // is left out.
    if (b.expensesTotal > 0) bullets << QStringLiteral("Expenses: -") + money(b.expensesTotal);
    bullets << QStringLiteral("Net profit: ") + money(b.netProfit);
    for (const QString& line : bullets) {
        flow.text(QStringLiteral("\u2022 ") + safePdfText(line), kBodySize, false);
    }

    if (!b.expenseCategories.empty()) {
        heading(t.expensesByCategory());
        Table table{{"Category", "Total"}, {}};
        for (const auto& r : b.expenseCategories)
            table.rows.push_back({r.category, money(r.amount)});
        flow.table(table);
    }
    auto products = [&](const QString& title, const std::vector<TopProductRow>& rows) {
        heading(title);
        Table table{{"Product", "Qty", "Revenue"}, {}};
        for (const auto& r : rows) table.rows.push_back({r.name, n(r.quantity), money(r.revenue)});
        flow.table(table);
    };
    // Best sellers, monthly trends and peak hours are printed even when empty, as a heading with a
    // bare header row; the other tables are skipped.
    products(t.bestSellingProducts(), b.topProducts);
    if (!b.worstProducts.empty()) products(t.worstSellingProducts(), b.worstProducts);

    heading(t.monthlyTrends());
    Table months{{"Month", "Sales", "Revenue", "Profit"}, {}};
    for (const auto& r : b.monthlyTrends) {
        months.rows.push_back({r.month, n(r.salesCount), money(r.revenue), money(r.profit)});
    }
    flow.table(months);

    heading(t.peakSalesHours());
    Table hours{{"Hour", "Sales", "Revenue"}, {}};
    for (const auto& r : b.peakHours) {
        hours.rows.push_back(
            {localizedHourLabel(r.hour, t.localeName()), n(r.salesCount), money(r.revenue)});
    }
    flow.table(hours);

    if (!b.categoryPerformance.empty()) {
        heading(t.categoryPerformance());
        Table table{{"Category", "Qty sold", "Revenue"}, {}};
        for (const auto& r : b.categoryPerformance) {
            table.rows.push_back({r.name, n(r.quantity), money(r.revenue)});
        }
        flow.table(table);
    }
    if (!b.staffPerformance.empty()) {
        heading(t.staffPerformance());
        Table table{{"Staff", "Sales", "Transactions", "AOV"}, {}};
        for (const auto& r : b.staffPerformance) {
            table.rows.push_back({r.name, money(r.revenue), n(r.salesCount), money(r.averageSale)});
        }
        flow.table(table);
    }
    if (!b.productProfitability.empty()) {
        heading(t.productProfitability());
        Table table{{"Product", "Qty sold", "Profit / unit", "Total profit"}, {}};
        for (const auto& r : b.productProfitability) {
            table.rows.push_back({r.name, n(r.quantity), money(r.profitPerUnit), money(r.profit)});
        }
        flow.table(table);
    }
    if (!b.inventoryMovement.empty()) {
        heading(t.inventoryMovementReport());
        Table table;
        table.header << QStringLiteral("Product");
        // The header and the rows below walk the same list of codes, which keeps counts under
        // their own reasons. With 7 codes the table has 9 columns and takes the small type.
        for (const QString& code : reportReasonCodes()) {
            table.header << localizedStockAdjustmentReason(t, code);
        }
        table.header << QStringLiteral("Closing stock");
        for (const auto& r : b.inventoryMovement) {
            QStringList row = {r.name};
            // at() needs an entry for each code, so a reason without movement must be present as
            // zero.
            for (const QString& code : reportReasonCodes()) row << n(r.byReason.at(code));
            row << n(r.closingStock);
            table.rows.push_back(row);
        }
        flow.table(table);
    }
    if (!b.lowStock.empty()) {
        heading(safePdfText(t.lowStockBelow(b.lowStockThreshold)));
        Table table{{"Product", "Stock qty", "Threshold"}, {}};
        for (const auto& r : b.lowStock) {
            table.rows.push_back({r.name, n(r.stockQty), n(r.threshold)});
        }
        flow.table(table);
    }
    // Ending the painter writes the closing parts of the PDF into the buffer, so it must come
    // before bytes is returned.
    painter.end();
    return bytes;
}
