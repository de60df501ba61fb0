#include "features/dashboard/presentation/report_row_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/dashboard/presentation/report_charts.h"
#include "l10n/app_localizations.h"
#include "shared/flow_layout.h"
#include "shared/layout_start_text.h"
#include "shared/lazy_row_list.h"
#include "shared/ui_support.h"

QLabel* reportText(const AppTheme& theme, const QString& value, const AppTextStyle& style,
                   QWidget* parent, Tone tone, bool bold) {
    QLabel* label = makeLabel(theme, value, style, parent, tone);
    if (bold) label->setFont(fontOf(style, true));
    return label;
}

QLabel* reportIcon(AppIcon which, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(appIcon(which, color, size).pixmap(size, size));
    return label;
}

void styleAsOutlinedTile(const AppTheme& theme, QFrame* tile) {
    tile->setObjectName(QStringLiteral("reportOutlinedTile"));
    tile->setStyleSheet(QStringLiteral("#reportOutlinedTile { border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(theme.colorScheme.outlineVariant.name()));
}

namespace {

// A text of the row that reads from the start side of the page whatever its script: a Latin
// name in an Arabic page starts at the right, as the card's title above it does.
QLabel* startText(const AppTheme& theme, const AppTextStyle& style, QWidget* parent, Tone tone,
                  bool bold, const char* name) {
    QLabel* label = reportText(theme, QString(), style, parent, tone, bold);
    label->setObjectName(QLatin1String(name));
    alignByLayoutDirection(label, Qt::AlignLeading | Qt::AlignVCenter);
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
    line->addWidget(detail_, 1);
    trailing_ = reportText(theme, QString(), theme.textTheme.bodySmall, this, Tone::normal, true);
    line->addWidget(trailing_);
    column->addLayout(line);
}

void ReportBarTile::set(const QString& label, const QString& detail, const QString& trailing,
                        double fraction) {
    label_->setText(label);
    detail_->setText(detail);
    trailing_->setText(trailing);
    track_->setFraction(fraction);
}

ReportPaymentTile::ReportPaymentTile(const AppTheme& theme, QWidget* parent) : QFrame(parent) {
    styleAsOutlinedTile(theme, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(reportIcon(AppIcon::payments, theme.colorScheme.primary, 20, this));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    method_ = startText(theme, theme.textTheme.bodyMedium, this, Tone::normal, true,
                        "reportPaymentMethod");
    texts->addWidget(method_);
    count_ =
        startText(theme, theme.textTheme.bodySmall, this, Tone::muted, false, "reportPaymentCount");
    texts->addWidget(count_);
    row->addLayout(texts, 1);
    amount_ = reportText(theme, QString(), theme.textTheme.bodyMedium, this, Tone::normal, true);
    row->addWidget(amount_);
}

void ReportPaymentTile::set(const PaymentMethodRow& r, const QString& currency) {
    method_->setText(r.method);
    count_->setText(QString::number(r.salesCount) +
                    (r.salesCount == 1 ? QStringLiteral(" sale") : QStringLiteral(" sales")));
    amount_->setText(formatMoney(currency, r.amount));
}

namespace {

QString movementValue(int64_t v) {
    return v >= 1 ? QStringLiteral("+") + QString::number(v) : QString::number(v);
}

}  // namespace

ReportMovementTile::ReportMovementTile(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    styleAsOutlinedTile(theme, this);
    auto* inner = new QVBoxLayout(this);
    inner->setContentsMargins(12, 10, 12, 10);
    name_ = startText(theme, theme.textTheme.bodyMedium, this, Tone::normal, true,
                      "reportMovementName");
    inner->addWidget(name_);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 10);
    for (size_t i = 0; i <= ReportReasonTotals::size(); ++i) {
        auto* chip = new QLabel(chips);
        chip->setObjectName(QStringLiteral("reportChip"));
        chip->setTextFormat(Qt::RichText);
        flow->addWidget(chip);
        chips_ << chip;
    }
    inner->addWidget(chips);
}

void ReportMovementTile::set(const InventoryMovementRow& r) {
    const AppColorScheme& c = theme_.colorScheme;
    const AppLocalizations& t = textsFor(this);
    const auto chip = [&](QLabel* label, const QString& name, const QString& value,
                          bool highlighted) {
        label->setText(QStringLiteral("<span style='color:%1;font-size:small'>%2: </span>"
                                      "<b style='color:%3'>%4</b>")
                           .arg(c.onSurfaceVariant.name(), name.toHtmlEscaped(),
                                highlighted ? c.primary.name() : c.onSurface.name(),
                                value.toHtmlEscaped()));
    };
    name_->setText(r.name);
    const QStringList& codes = reportReasonCodes();
    for (int i = 0; i < codes.size(); ++i) {
        chip(chips_[i], localizedStockAdjustmentReason(t, codes[i]),
             isolateLeftToRight(layoutDirection(), movementValue(r.byReason.at(codes[i]))), false);
    }
    chip(chips_.last(), t.closingStock(), QString::number(r.closingStock), true);
}

QString ReportMovementTile::shapeOf(const InventoryMovementRow& r) {
    QString shape;
    for (const QString& code : reportReasonCodes())
        shape += QChar(char16_t(u'a' + movementValue(r.byReason.at(code)).size()));
    shape += QChar(char16_t(u'a' + QString::number(r.closingStock).size()));
    return shape;
}

ReportLowStockTile::ReportLowStockTile(const AppTheme& theme, QWidget* parent) : QFrame(parent) {
    styleAsOutlinedTile(theme, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(reportIcon(AppIcon::warning, theme.colorScheme.error, 20, this));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    name_ = startText(theme, theme.textTheme.bodyMedium, this, Tone::normal, true,
                      "reportLowStockName");
    texts->addWidget(name_);
    detail_ = startText(theme, theme.textTheme.bodySmall, this, Tone::muted, false,
                        "reportLowStockDetail");
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    shortfall_ = reportText(theme, QString(), theme.textTheme.bodyMedium, this, Tone::error, true);
    shortfall_->setObjectName(QStringLiteral("reportShortfall"));
    row->addWidget(shortfall_);
}

void ReportLowStockTile::set(const LowStockRow& r) {
    name_->setText(r.name);
    detail_->setText(QStringLiteral("Stock %1 / Min %2").arg(r.stockQty).arg(r.threshold));
    const int64_t shortfall = r.threshold - r.stockQty;
    shortfall_->setText(shortfall >= 1 ? QStringLiteral("-") + QString::number(shortfall)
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
        list->setShape([](int) { return QString(); });
    }
    auto* rows = new RowsModel<int>([](const int& row) { return QString::number(row); }, list);
    std::vector<int> all(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) all[size_t(i)] = i;
    rows->setRows(std::move(all));
    list->setModel(rows);
    return list;
}
