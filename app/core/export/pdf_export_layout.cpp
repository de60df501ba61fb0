/*
 * Lays an export document out as pages of placed items, and paints such a page. The layout runs
 * top to bottom through one Flow, which holds the cursor and the pages so far: a block measures
 * itself, reserves its height, which may start a page, then adds its items at the cursor and
 * advances it. Table cells are measured for one line up front, and those advances travel with the
 * items to the painter. Reading the cursor before reserving would place a piece on the wrong page.
 */
#include "core/export/pdf_export_layout.h"

#include <QPainterPath>
#include <algorithm>
#include <numeric>

namespace {

const QColor kGrey(0x61, 0x61, 0x61);
const QColor kHeaderFill(0x45, 0x5A, 0x64);
const QColor kSummaryBorder(0xBD, 0xBD, 0xBD);
const QColor kCellBorder(Qt::black);
const QColor kDivider(0x9E, 0x9E, 0x9E);

const PdfTextStyle kTitle{18, true, Qt::black};
const PdfTextStyle kGenerated{10, false, kGrey};
const PdfTextStyle kHeaderText{9, true, Qt::white};
const PdfTextStyle kBodyText{8, false, Qt::black};
const PdfTextStyle kSummaryLabel{9, false, Qt::black};
const PdfTextStyle kSummaryValue{9, true, Qt::black};
const PdfTextStyle kSectionHeading{11, true, Qt::black};

constexpr double kTitleGap = 4;
constexpr double kBlockGap = 10;
constexpr double kCellBorderWidth = 0.5;
constexpr double kCellPadX = 6;
constexpr double kCellPadY = 4;
constexpr double kSummaryWidth = 280;
constexpr double kSummaryPad = 10;
constexpr double kSummaryRowGap = 4;
constexpr double kSummaryBorderWidth = 1;
constexpr double kSummaryRadius = 4;
constexpr double kSummaryDividerHeight = 14;
constexpr double kSectionGap = 14;
constexpr double kSectionHeadingGap = 6;
constexpr double kUnbounded = 100000;

QSizeF measureText(const QString& text, const PdfTextStyle& style, double width) {
    return PdfText(text, style).measure(width);
}

// Each cell's one-line advance, measured once for the column widths, the row heights and the
// paint; none for a text that needs a layout.
struct TableMeasure {
    QList<std::optional<double>> header;
    QList<QList<std::optional<double>>> rows;
};

TableMeasure measureTable(const PdfExportTable& table) {
    TableMeasure out;
    for (const QString& text : table.headers)
        out.header.append(pdfPlainLineAdvance(text, kHeaderText));
    out.rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        QList<std::optional<double>> cells;
        cells.reserve(row.size());
        for (const QString& text : row) cells.append(pdfPlainLineAdvance(text, kBodyText));
        out.rows.append(std::move(cells));
    }
    return out;
}

double naturalWidth(const QString& text, const std::optional<double>& advance,
                    const PdfTextStyle& style) {
    return advance ? *advance : measureText(text, style, kUnbounded).width();
}

// Column widths that fill `available`: natural widths grown in proportion when they fit;
// otherwise narrow columns keep their natural width and the wide ones share what is left in
// proportion to their natural widths, their text wrapping.
QList<double> columnWidths(const PdfExportTable& table, const TableMeasure& measure,
                           double available) {
    // The headers set the number of columns: surplus cells of a longer row get no column, and
    // missing cells of a shorter one are drawn empty.
    const int n = int(table.headers.size());
    QList<double> natural(n, 0.0);
    for (int c = 0; c < n; ++c) {
        double w = naturalWidth(table.headers[c], measure.header[c], kHeaderText);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const QStringList& row = table.rows[r];
            if (c < row.size())
                w = std::max(w, naturalWidth(row[c], measure.rows[r][c], kBodyText));
        }
        // The extra point keeps a cell at its natural width off the limit that fittingAdvance()
        // tests, where rounding could make it wrap: a text 40 wide gives 53, which leaves 41
        // between the paddings.
        natural[c] = w + 2 * kCellPadX + 1;
    }
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    QList<double> out(n, 0.0);
    if (total <= available) {
        // Natural widths of 100 and 300 in 800 become 200 and 600.
        for (int c = 0; c < n; ++c) out[c] = natural[c] * available / total;
        return out;
    }
    QList<int> open(n);
    std::iota(open.begin(), open.end(), 0);
    double remaining = available;
    // Each round settles the columns no wider than an equal share and passes the rest on. Widths
    // 50, 200 and 400 in 450: the share is 150, so 50 is settled; then 400 is left for two, so 200
    // is settled as well; the last column gets the remaining 200. The share stays fixed within a
    // round while remaining shrinks.
    while (!open.isEmpty()) {
        const double share = remaining / open.size();
        QList<int> wide;
        for (int c : open) {
            if (natural[c] <= share) {
                out[c] = natural[c];
                remaining -= natural[c];
            } else {
                wide.append(c);
            }
        }
        // No column was settled, so a further round would change nothing. Every other round
        // settles at least one, which bounds the loop by the number of columns.
        if (wide.size() == open.size()) {
            double wideTotal = 0;
            for (int c : wide) wideTotal += natural[c];
            for (int c : wide) out[c] = natural[c] * remaining / wideTotal;
            break;
        }
        open = wide;
    }
    return out;
}

// Places items top-down, starting a new page when the next piece does not fit below.
class Flow {
public:
    Flow(QSizeF page, const QMarginsF& margins)
        : content_(margins.left(), margins.top(), page.width() - margins.left() - margins.right(),
                   page.height() - margins.top() - margins.bottom()) {
        layout_.pageSize = page;
        // The first page exists from the start, so add() has a page to write to.
        layout_.pages.append(PdfExportPageLayout{});
        y_ = content_.top();
    }

    const QRectF& content() const { return content_; }
    double y() const { return y_; }
    bool atPageTop() const { return y_ <= content_.top(); }

    // Moves to a new page unless `height` fits below or the page is still empty (a piece
    // taller than a page is drawn cut rather than pushing pages for ever).
    void reserve(double height) {
        // On a landscape page with margins of 20 the bottom is 575.28: at y 560 a piece 15 high
        // ends at 575 and stays, while one 20 high would end at 580 and starts a new page.
        if (y_ + height > content_.bottom() && !atPageTop()) {
            layout_.pages.append(PdfExportPageLayout{});
            y_ = content_.top();
        }
    }
    void gap(double height) {
        // A gap vanishes at the top of a page and is cut at its bottom, so spacing adds no page by
        // itself; the next reserve() decides.
        if (!atPageTop()) y_ = std::min(y_ + height, content_.bottom());
    }
    // Checks nothing: the caller must have reserved this height before.
    void advance(double height) { y_ += height; }
    void add(PdfExportItem item) { layout_.pages.last().items.append(std::move(item)); }
    PdfExportLayout take() { return std::move(layout_); }

private:
    QRectF content_;
    PdfExportLayout layout_;
    double y_ = 0;
};

void placeText(Flow& flow, PdfExportItem::Role role, const QString& text,
               const PdfTextStyle& style) {
    const double width = flow.content().width();
    const double height = measureText(text, style, width).height();
    // Must come before y() is read below, since it may move the cursor to a new page. The text is
    // kept in one piece, however many lines it wraps to.
    flow.reserve(height);
    PdfExportItem item;
    item.role = role;
    item.rect = QRectF(flow.content().left(), flow.y(), width, height);
    item.text = text;
    item.textRect = item.rect;
    item.style = style;
    flow.add(std::move(item));
    flow.advance(height);
}

// The advance of a cell that its column holds on one line, else none.
std::optional<double> fittingAdvance(const QList<std::optional<double>>& advances, int c,
                                     double width) {
    // The advance must fit between the side paddings: a column 100 wide holds up to 88. A column
    // beyond the end of a short row gives none as well, so its cell takes the full measure.
    if (c >= advances.size() || !advances[c] || *advances[c] > width - 2 * kCellPadX) return {};
    return advances[c];
}

// The tallest cell sets the height. Cells are judged by the same fittingAdvance() test as in
// placeRow(); otherwise the height and the painted text could disagree about wrapping.
double rowHeight(const QStringList& cells, const QList<std::optional<double>>& advances,
                 const QList<double>& widths, const PdfTextStyle& s) {
    double h = 0;
    for (int c = 0; c < widths.size(); ++c) {
        if (fittingAdvance(advances, c, widths[c])) {
            h = std::max(h, pdfLineHeight(s));
            continue;
        }
        const QString text = c < cells.size() ? cells[c] : QString();
        h = std::max(h, measureText(text, s, widths[c] - 2 * kCellPadX).height());
    }
    return h + 2 * kCellPadY;
}

// Draws at the cursor without reserving, so the caller decides which rows stay together; the
// height must come from rowHeight() with the same widths.
void placeRow(Flow& flow, const QStringList& cells, const QList<std::optional<double>>& advances,
              const QList<double>& widths, double height, bool header) {
    double x = flow.content().left();
    for (int c = 0; c < widths.size(); ++c) {
        PdfExportItem item;
        item.role = header ? PdfExportItem::Role::headerCell : PdfExportItem::Role::bodyCell;
        item.rect = QRectF(x, flow.y(), widths[c], height);
        if (header) item.fill = kHeaderFill;
        item.borderWidth = kCellBorderWidth;
        item.borderColor = kCellBorder;
        item.text = c < cells.size() ? cells[c] : QString();
        item.textRect = item.rect.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
        item.style = header ? kHeaderText : kBodyText;
        item.lineAdvance = fittingAdvance(advances, c, widths[c]);
        flow.add(std::move(item));
        x += widths[c];
    }
    flow.advance(height);
}

void placeTable(Flow& flow, const PdfExportTable& table) {
    const TableMeasure measure = measureTable(table);
    const QList<double> widths = columnWidths(table, measure, flow.content().width());
    const double headerHeight = rowHeight(table.headers, measure.header, widths, kHeaderText);
    // The header never stands alone at the foot of a page.
    const double first = table.rows.isEmpty() ? 0
                                              : rowHeight(table.rows.first(), measure.rows.first(),
                                                          widths, kBodyText);
    flow.reserve(headerHeight + first);
    placeRow(flow, table.headers, measure.header, widths, headerHeight, true);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        const double h = rowHeight(row, measure.rows[r], widths, kBodyText);
        flow.reserve(h);
        // The header placed above moved the cursor down, so being at the top here means that
        // reserve() has just begun a page, which needs its own header.
        if (flow.atPageTop()) {
            placeRow(flow, table.headers, measure.header, widths, headerHeight, true);
            // The repeated header has used part of the new page, so the row's fit is tested again.
            flow.reserve(h);
        }
        placeRow(flow, row, measure.rows[r], widths, h, false);
    }
}

// Serves both the box height and the row positions, which keeps the two in step.
double gapBefore(const PdfSummaryRow& row) {
    return row.dividerBefore ? kSummaryDividerHeight : kSummaryRowGap;
}

// Works in two passes: the first measures the rows, because the box height must be known before
// the page is chosen and the border placed; the second places the texts from those measures. The
// box is one piece and is not split over pages.
void placeSummary(Flow& flow, const QList<PdfSummaryRow>& rows, double textSize) {
    PdfTextStyle standardLabel = kSummaryLabel;
    PdfTextStyle standardValue = kSummaryValue;
    standardLabel.size = standardValue.size = textSize;
    const double inner = kSummaryWidth - 2 * kSummaryPad;
    struct Line {
        double height, valueWidth;
        PdfTextStyle labelStyle, valueStyle;
    };
    QList<Line> lines;
    double height = 2 * kSummaryPad;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PdfSummaryRow& r = rows[i];
        const PdfTextStyle labelStyle = r.style.value_or(standardLabel);
        const PdfTextStyle valueStyle = r.style.value_or(standardValue);
        const double valueWidth = measureText(r.value, valueStyle, inner).width();
        // The value keeps its width and the label wraps in what is left, less 8 to hold them
        // apart: inner is 260, so a value 60 wide leaves 192. The floor of 1 keeps the measuring
        // width positive beside a very wide value.
        const double labelHeight =
            measureText(r.label, labelStyle, std::max(inner - valueWidth - 8, 1.0)).height();
        const double h = std::max(labelHeight, measureText(r.value, valueStyle, inner).height());
        lines.append({h, valueWidth, labelStyle, valueStyle});
        // Two rows 11 high make 20 + 11 + 4 + 11 = 46, or 56 with a divider before the second.
        height += h + (i > 0 ? gapBefore(r) : 0);
    }
    flow.reserve(height);
    const double left = flow.content().right() - kSummaryWidth;
    PdfExportItem box;
    box.role = PdfExportItem::Role::summaryBox;
    box.rect = QRectF(left, flow.y(), kSummaryWidth, height);
    box.borderWidth = kSummaryBorderWidth;
    box.borderColor = kSummaryBorder;
    box.radius = kSummaryRadius;
    flow.add(box);
    double y = flow.y() + kSummaryPad;
    for (int i = 0; i < rows.size(); ++i) {
        const Line& line = lines[i];
        if (i > 0) {
            if (rows[i].dividerBefore) {
                PdfExportItem divider;
                divider.role = PdfExportItem::Role::summaryDivider;
                divider.rect =
                    QRectF(left + kSummaryPad, y + kSummaryDividerHeight / 2 - 0.5, inner, 1);
                divider.fill = kDivider;
                flow.add(divider);
            }
            y += gapBefore(rows[i]);
        }
        PdfExportItem label;
        label.role = PdfExportItem::Role::summaryText;
        label.text = rows[i].label;
        label.style = line.labelStyle;
        label.textRect = QRectF(left + kSummaryPad, y, inner - line.valueWidth - 8, line.height);
        label.rect = label.textRect;
        flow.add(label);
        PdfExportItem value;
        value.role = PdfExportItem::Role::summaryText;
        value.text = rows[i].value;
        value.style = line.valueStyle;
        value.align = PdfAlign::right;
        // The value's area spans the inner width and overlaps the label's; right alignment keeps
        // the texts apart, as the label's area ends 8 before the value begins.
        value.textRect = QRectF(left + kSummaryPad, y, inner, line.height);
        value.rect = value.textRect;
        flow.add(value);
        y += line.height;
    }
    flow.advance(height);
}

}  // namespace

PdfExportLayout layoutPdfExport(const PdfExportDocument& document) {
    Flow flow(document.page.size(), document.page.margins);
    placeText(flow, PdfExportItem::Role::title, document.title, kTitle);
    flow.gap(kTitleGap);
    placeText(flow, PdfExportItem::Role::generatedLine, document.generatedLine, kGenerated);
    // Each gap belongs to the block after it, so a block left out takes its gap with it.
    if (!document.table.headers.isEmpty()) {
        flow.gap(kBlockGap);
        placeTable(flow, document.table);
    }
    for (const PdfExportSection& section : document.sections) {
        flow.gap(kSectionGap);
        placeText(flow, PdfExportItem::Role::sectionHeading, section.heading, kSectionHeading);
        flow.gap(kSectionHeadingGap);
        placeTable(flow, section.table);
    }
    if (!document.summary.isEmpty()) {
        flow.gap(kBlockGap);
        placeSummary(flow, document.summary, document.summaryTextSize);
    }
    return flow.take();
}

void paintPdfExportPage(QPainter& painter, const PdfExportPageLayout& page) {
    for (const PdfExportItem& item : page.items) {
        if (item.fill || item.borderWidth > 0) {
            // A pen is centred on its line, so moving the edge in by half the width keeps the
            // stroke inside the rectangle: a border of 0.5 moves it by 0.25. The fill uses the
            // same edge.
            const double inset = item.borderWidth / 2;
            const QRectF edge = item.rect.adjusted(inset, inset, -inset, -inset);
            if (item.radius > 0) {
                QPainterPath shape;
                shape.addRoundedRect(edge, item.radius, item.radius);
                if (item.fill) painter.fillPath(shape, *item.fill);
                if (item.borderWidth > 0)
                    painter.strokePath(shape, QPen(item.borderColor, item.borderWidth));
            } else {
                // A plain rectangle is one operator of the file; a path would be its outline.
                if (item.fill) painter.fillRect(edge, *item.fill);
                if (item.borderWidth > 0) {
                    painter.setPen(QPen(item.borderColor, item.borderWidth));
                    // Without this, drawRect() would also fill the cell with the painter's current
                    // brush.
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(edge);
                }
            }
        }
        if (item.text.isEmpty()) continue;
        if (item.lineAdvance) {
            paintPdfPlainLine(painter, item.text, *item.lineAdvance, item.style, item.align,
                              item.textRect);
            continue;
        }
        // Most cells hold their text whole: a clip of their own would only add to the file.
        if (item.rect.contains(item.textRect)) {
            PdfText(item.text, item.style, item.align).paint(painter, item.textRect);
            continue;
        }
        // The clip must not outlast this item, so the painter's earlier state is put back before
        // the next one.
        painter.save();
        painter.setClipRect(item.rect);
        PdfText(item.text, item.style, item.align).paint(painter, item.textRect);
        painter.restore();
    }
}
