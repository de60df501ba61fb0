/*
 * Builds the rows of the report cards: bar rows, outlined rows with an icon, and stock movement
 * rows whose figures are painted as wrapping chips. Each tile's constructor lays out labels
 * without text, and its set method later writes one row's values, so a tile can be bound again to
 * another row without being rebuilt. The chip row has no child widgets: one arrangement routine
 * serves both its height and its painting, which keeps the two in agreement. At the end,
 * lazyReportRows joins a maker, a binder and a shape function to a list whose model holds only row
 * numbers.
 */
#include "features/dashboard/presentation/report_row_tiles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/dashboard/presentation/report_charts.h"
#include "l10n/app_localizations.h"
#include "shared/layout_start_text.h"
#include "shared/lazy_row_list.h"
#include "shared/ui_support.h"

QLabel* reportText(const AppTheme& theme, const QString& value, const AppTextStyle& style,
                   QWidget* parent, Tone tone, bool bold) {
    QLabel* label = makeLabel(theme, value, style, parent, tone);
    // Bold is a second font made from the same style, set after the label is built so that it is
    // the one that stays.
    if (bold) label->setFont(fontOf(style, true));
    // From the start side of the page whatever script the text is in: a product's Latin name
    // or the report's English words in an Arabic page start at the right, as the Arabic does.
    alignByLayoutDirection(label, Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QLabel* reportIcon(AppIcon which, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The colour and size are fixed in the pixmap here; a later change of either needs a new
    // pixmap.
    label->setPixmap(appIcon(which, color, size).pixmap(size, size));
    return label;
}

void styleAsOutlinedTile(const AppTheme& theme, QFrame* tile) {
    // The style sheet below finds the tile by this name. The id selector keeps the border on the
    // tile itself; a bare border rule would also reach its child labels. A tile renamed afterwards
    // no longer matches and loses its outline.
    tile->setObjectName(QStringLiteral("reportOutlinedTile"));
    tile->setStyleSheet(QStringLiteral("#reportOutlinedTile { border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(theme.colorScheme.outlineVariant.name()));
}

namespace {

// A named text of a row, from the start side of the page as every report text.
QLabel* startText(const AppTheme& theme, const AppTextStyle& style, QWidget* parent, Tone tone,
                  bool bold, const char* name) {
    // Starts without text, since the tiles fill their labels in set.
    QLabel* label = reportText(theme, QString(), style, parent, tone, bold);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

ReportBarTile::ReportBarTile(const AppTheme& theme, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportBarRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = reportText(theme, QString(), theme.textTheme.bodyMedium, this, Tone::normal, true);
    label_->setObjectName(QStringLiteral("reportBarLabel"));
    column->addWidget(label_);
    column->addSpacing(4);
    track_ = new ReportBarTrack(theme, 0, 10, this);
    column->addWidget(track_);
    column->addSpacing(5);
    auto* line = new QHBoxLayout();
    // The start side of the page, whatever script the detail is in: a Latin detail in a
    // right-to-left page would otherwise run up against the trailing figure.
    detail_ =
        startText(theme, theme.textTheme.bodySmall, this, Tone::muted, false, "reportBarDetail");
    // The detail takes all the spare width, which pushes the trailing figure to the end side of
    // the line.
    line->addWidget(detail_, 1);
    trailing_ = reportText(theme, QString(), theme.textTheme.bodySmall, this, Tone::normal, true);
    line->addWidget(trailing_);
    column->addLayout(line);
}

void ReportBarTile::set(const QString& label, const QString& detail, const QString& trailing,
                        double fraction) {
    // A reused tile still holds the previous row's values, so every text and the fraction are
    // written each time.
    label_->setText(label);
    detail_->setText(detail);
    trailing_->setText(trailing);
    track_->setFraction(fraction);
}

// The shared layout of the payment and low-stock tiles. Subclasses choose the icon, the object
// names and the tone of the end figure, then write the three protected labels in their own set.
ReportIconTile::ReportIconTile(const AppTheme& theme, AppIcon icon, const QColor& iconColor,
                               Names names, Tone trailingTone, QWidget* parent)
    : QFrame(parent) {
    styleAsOutlinedTile(theme, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(reportIcon(icon, iconColor, 20, this));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    title_ = startText(theme, theme.textTheme.bodyMedium, this, Tone::normal, true, names.title);
    texts->addWidget(title_);
    detail_ = startText(theme, theme.textTheme.bodySmall, this, Tone::muted, false, names.detail);
    texts->addWidget(detail_);
    // The text column stretches, so the figure added after it sits at the end side whatever the
    // length of the title.
    row->addLayout(texts, 1);
    trailing_ = reportText(theme, QString(), theme.textTheme.bodyMedium, this, trailingTone, true);
    // The trailing name is optional: the payment tile passes nullptr and its amount label stays
    // unnamed.
    if (names.trailing != nullptr) trailing_->setObjectName(QLatin1String(names.trailing));
    row->addWidget(trailing_);
}

ReportPaymentTile::ReportPaymentTile(const AppTheme& theme, QWidget* parent)
    : ReportIconTile(theme, AppIcon::payments, theme.colorScheme.primary,
                     {"reportPaymentMethod", "reportPaymentCount", nullptr}, Tone::normal, parent) {
}

void ReportPaymentTile::set(const PaymentMethodRow& r, const QString& currency) {
    title_->setText(r.method);
    // Only a count of exactly 1 takes the singular: "1 sale", but "0 sales" and "2 sales".
    detail_->setText(QString::number(r.salesCount) +
                     (r.salesCount == 1 ? QStringLiteral(" sale") : QStringLiteral(" sales")));
    trailing_->setText(formatMoney(currency, r.amount));
}

namespace {

QString movementValue(int64_t v) {
    // Only a rise needs a sign added, as QString::number writes the minus itself: 3 gives "+3", 0
    // gives "0" and -2 gives "-2".
    return v >= 1 ? QStringLiteral("+") + QString::number(v) : QString::number(v);
}

// A chip's figure as it reads in `layout`: set off left to right, so that a sign stays in front
// of its digits in a right-to-left line ("-2", never "2-").
QString chipFigure(Qt::LayoutDirection layout, const QString& figure) {
    return isolateLeftToRight(layout, figure);
}

}  // namespace

// Keeps its own copy of the theme, because the colours are needed at each paint, long after the
// constructor's reference may have ended.
ReportChipRow::ReportChipRow(const AppTheme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("reportChips"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, as hasHeightForWidth does; a narrower
    // row wraps into more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportChipRow::setChips(std::vector<Chip> chips) {
    chips_ = std::move(chips);
    // New chips may wrap into another number of lines, so the layout has to ask for the size
    // again; update alone would only repaint in the old height.
    updateGeometry();
    update();
}

// The chips are painted rather than held in labels, so their words can be read here. The values
// come back just as setChips got them, with any direction marks they carry.
QStringList ReportChipRow::texts() const {
    QStringList out;
    for (const Chip& chip : chips_) out << chip.label + QStringLiteral(": ") + chip.value;
    return out;
}

QFont ReportChipRow::labelFont() const {
    QFont f = font();
    // The point size is not positive when the font was set in pixels, and scaling it would give an
    // unusable size; 10 points stand in then. Otherwise a 12 point font gives labels of 9.96.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 0.83 : 10);
    return f;
}

QFont ReportChipRow::valueFont() const {
    QFont f = font();
    f.setBold(true);
    return f;
}

// Measures the same two strings in the same two fonts as paintEvent draws. A change to the
// separator or to either font must be made in both places, or the texts no longer fit their
// rectangles.
int ReportChipRow::chipWidth(const Chip& chip) const {
    return QFontMetrics(labelFont()).horizontalAdvance(chip.label + QStringLiteral(": ")) +
           QFontMetrics(valueFont()).horizontalAdvance(chip.value);
}

int ReportChipRow::lineHeight() const {
    // The taller of the two fonts sets the line, so that neither the label nor the bold value is
    // cut.
    return std::max(QFontMetrics(labelFont()).height(), QFontMetrics(valueFont()).height());
}

// Places chips greedily, line by line. With width 100, line height 16 and chips of 40, 50 and 30,
// the first starts at 0 and the second at 50, ending exactly at 100, which still fits. The third
// would start at 110, so it wraps to y 22, and the height is 38. Pass nullptr for places when only
// the height is wanted.
int ReportChipRow::arrange(int width, std::vector<QRect>* places) const {
    constexpr int kAcross = 10, kBetweenLines = 6;
    const int line = lineHeight();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0;
    for (const Chip& chip : chips_) {
        const int w = chipWidth(chip);
        // The test on x keeps the first chip of a line where it is even when it is wider than the
        // row; without it such a chip would leave an empty line above itself.
        if (x > 0 && x + w > width) {
            x = 0;
            y += line + kBetweenLines;
        }
        // x counts from the start side, so a right-to-left page mirrors it: in a width of 100 the
        // first chip, 40 wide, lands at 60 and ends at the right edge.
        if (places) places->push_back(QRect(rtl ? width - x - w : x, y, w, line));
        x += w + kAcross;
    }
    // y is the top of the last line, so its height is added; without chips the row needs no height
    // at all.
    return chips_.empty() ? 0 : y + line;
}

int ReportChipRow::heightForWidth(int width) const { return arrange(width, nullptr); }

QSize ReportChipRow::sizeHint() const {
    int width = 0;
    // The preferred width puts all the chips on one line. The 10 between them has to equal kAcross
    // in arrange, or this width would no longer hold them: chips of 40, 50 and 30 ask for 140.
    for (const Chip& chip : chips_) width += chipWidth(chip) + (width > 0 ? 10 : 0);
    return {width, lineHeight()};
}

QSize ReportChipRow::minimumSizeHint() const {
    int widest = 0;
    // Below the widest single chip wrapping cannot help any more, so that is the least width.
    for (const Chip& chip : chips_) widest = std::max(widest, chipWidth(chip));
    return {widest, lineHeight()};
}

void ReportChipRow::paintEvent(QPaintEvent*) {
    const AppColorScheme& c = theme_.colorScheme;
    std::vector<QRect> places;
    // Arranged again for the actual width. This yields one place for each chip in the same order,
    // which is what lets the loop below use one index for both.
    arrange(width(), &places);
    QPainter p(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetrics labels(labelFont());
    for (size_t i = 0; i < chips_.size(); ++i) {
        const Chip& chip = chips_[i];
        const QRect& place = places[i];
        const QString label = chip.label + QStringLiteral(": ");
        const int labelWidth = labels.horizontalAdvance(label);
        // The label first in the reading direction, the value after it.
        const QRect labelRect(rtl ? place.right() - labelWidth + 1 : place.left(), place.top(),
                              labelWidth, place.height());
        const QRect valueRect(rtl ? place.left() : place.left() + labelWidth, place.top(),
                              place.width() - labelWidth, place.height());
        p.setFont(labelFont());
        p.setPen(c.onSurfaceVariant);
        // The rectangles are already mirrored by hand. AlignAbsolute stops Qt from turning
        // AlignLeft into right alignment a second time in a right-to-left layout.
        p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, label);
        p.setFont(valueFont());
        p.setPen(chip.highlighted ? c.primary : c.onSurface);
        p.drawText(valueRect, Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, chip.value);
    }
}

void ReportChipRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chip widths come from the font, so a new font can change the wrapping and with it the
    // height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
}

ReportMovementTile::ReportMovementTile(const AppTheme& theme, QWidget* parent) : QFrame(parent) {
    styleAsOutlinedTile(theme, this);
    auto* inner = new QVBoxLayout(this);
    inner->setContentsMargins(12, 10, 12, 10);
    name_ = startText(theme, theme.textTheme.bodyMedium, this, Tone::normal, true,
                      "reportMovementName");
    inner->addWidget(name_);
    chips_ = new ReportChipRow(theme, this);
    inner->addWidget(chips_);
}

void ReportMovementTile::set(const InventoryMovementRow& r) {
    const AppLocalizations& t = textsFor(this);
    name_->setText(r.name);
    std::vector<ReportChipRow::Chip> chips;
    chips.reserve(ReportReasonTotals::size() + 1);
    // The chips follow the order of the reason codes and the closing stock comes last. It is a
    // level and not a change, so it gets no plus sign, and it alone is highlighted.
    for (const QString& code : reportReasonCodes()) {
        chips.push_back({localizedStockAdjustmentReason(t, code),
                         chipFigure(layoutDirection(), movementValue(r.byReason.at(code))), false});
    }
    chips.push_back(
        {t.closingStock(), chipFigure(layoutDirection(), QString::number(r.closingStock)), true});
    chips_->setChips(std::move(chips));
}

QString ReportMovementTile::shapeOf(const InventoryMovementRow& r) {
    QString shape;
    // One letter stands for the length of each figure, counted from 'a'. Totals of 12 and 0 read
    // "+12" and "0" and give 'd' and 'b'; a closing stock of 140 gives 'd'. The texts must be
    // formatted as in set, sign included, or rows with different wrapping could share a height.
    for (const QString& code : reportReasonCodes())
        shape += QChar(char16_t(u'a' + movementValue(r.byReason.at(code)).size()));
    shape += QChar(char16_t(u'a' + QString::number(r.closingStock).size()));
    return shape;
}

ReportLowStockTile::ReportLowStockTile(const AppTheme& theme, QWidget* parent)
    : ReportIconTile(theme, AppIcon::warning, theme.colorScheme.error,
                     {"reportLowStockName", "reportLowStockDetail", "reportShortfall"}, Tone::error,
                     parent) {}

void ReportLowStockTile::set(const LowStockRow& r) {
    title_->setText(r.name);
    detail_->setText(QStringLiteral("Stock %1 / Min %2").arg(r.stockQty).arg(r.threshold));
    // With a minimum of 10, a stock of 4 shows "-6", while a stock of 10 or 12 shows "0". A
    // negative stock widens the gap: -3 against a minimum of 5 shows "-8".
    const int64_t shortfall = r.threshold - r.stockQty;
    trailing_->setText(shortfall >= 1 ? QStringLiteral("-") + QString::number(shortfall)
                                      : QStringLiteral("0"));
}

LazyRowList* lazyReportRows(int count, std::function<QWidget*(QWidget*)> make,
                            std::function<void(QWidget*, int)> bind,
                            std::function<QString(int)> shape, int spacing, QWidget* parent) {
    auto* list = new LazyRowList(parent);
    list->setObjectName(QStringLiteral("reportRowList"));
    list->setSpacing(0, spacing);
    list->setRowWidgets(std::move(make), std::move(bind));
    if (shape) {
        list->setShape(std::move(shape));
    } else {
        // Every row gets the same empty shape, so all of them count as alike in height.
        list->setShape([](int) { return QString(); });
    }
    // The model's items are plain row numbers, also used as their keys; the binder looks up the
    // real data by number. The list is the model's parent and so deletes it.
    auto* rows = new RowsModel<int>([](const int& row) { return QString::number(row); }, list);
    // A negative count gives an empty list: the size is held at 0 and the loop does not run. A
    // count of 3 gives 0, 1, 2.
    std::vector<int> all(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) all[size_t(i)] = i;
    rows->setRows(std::move(all));
    list->setModel(rows);
    return list;
}
