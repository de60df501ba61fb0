#include "features/kitchen/presentation/kitchen_order_card.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/busy_button.h"
#include "shared/flow_layout.h"
#include "shared/kitchen_status_badge.h"
#include "shared/plain_tool_tip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

namespace {

constexpr int kCompactCard = 480;

// A widget with a rounded fill painted under its content: a style sheet of its own on each of
// hundreds of chips and quantity squares costs more than the rest of the card together.
template <class Base>
class RoundedFill : public Base {
public:
    RoundedFill(QColor fill, qreal radius, QWidget* parent)
        : Base(parent), fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill_);
            painter.drawRoundedRect(QRectF(this->rect()), radius_, radius_);
        }
        Base::paintEvent(event);
    }

private:
    QColor fill_;
    qreal radius_;
};

// A chip of the header: its icon before a text elided to the room the card's width leaves.
QWidget* headerChip(const AppTheme& theme, AppIcon icon, QWidget* parent, QLabel** text) {
    auto* chip = new RoundedFill<QWidget>(theme.colorScheme.surfaceContainerHigh, 12, parent);
    chip->setObjectName(QStringLiteral("kitchenHeaderChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    auto* glyph = new AppIconWidget(icon, 14, chip);
    glyph->setColor(theme.colorScheme.onSurfaceVariant);
    row->addWidget(glyph);
    auto* label = makeLabel(theme, QString(), theme.textTheme.labelMedium, chip, Tone::muted);
    label->setObjectName(QStringLiteral("kitchenHeaderChipText"));
    row->addWidget(label);
    *text = label;
    return chip;
}

// Shows `text` on the chip, or hides the chip when there is none.
void showChip(QWidget* chip, QLabel* label, const std::optional<QString>& text, bool compact) {
    chip->setVisible(text.has_value());
    if (!text) return;
    chip->setMaximumWidth(compact ? 210 : 260);
    const int room = (compact ? 210 : 260) - 40;
    label->setText(label->fontMetrics().elidedText(*text, Qt::ElideRight, room));
    label->setToolTip(plainToolTip(*text));
}

QString actionLabel(const AppLocalizations& t, KitchenItemStatus next) {
    switch (next) {
        case KitchenItemStatus::preparing:
            return t.kitchenMarkPreparing();
        case KitchenItemStatus::ready:
            return t.kitchenMarkReady();
        case KitchenItemStatus::completed:
            return t.kitchenMarkCompleted();
        case KitchenItemStatus::newItem:
            break;
    }
    return t.kitchenStatusNew();
}

// Busy, the button shows its ring in place of the label and takes no press.
void showBusy(BusyButton* button, bool busy) {
    button->setBusy(busy);
    button->setEnabled(!busy);
}

}  // namespace

KitchenOrderCard::KitchenOrderCard(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("kitchenOrderCard"));
    markAsCard(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void KitchenOrderCard::show(const std::vector<KitchenOrderItem>& group, const QSet<QString>& busy,
                            const Action& action, bool compactRows) {
    // Only the busy marks of its own items matter to a card.
    QSet<QString> ownBusy;
    for (const KitchenOrderItem& item : group) {
        if (busy.contains(item.itemId)) ownBusy.insert(item.itemId);
    }
    const bool compact = width() < kCompactCard;
    const bool sameLook = content_ && group == group_ && bool(action) == bool(action_) &&
                          compact == compact_ && compactRows == compactRows_;
    action_ = action;
    if (sameLook) {
        // A press marks its button busy and back: the button changes, the card stays.
        if (ownBusy != busy_) {
            busy_ = ownBusy;
            for (const auto& [itemId, button] : buttons_) showBusy(button, busy_.contains(itemId));
        }
        return;
    }
    group_ = group;
    busy_ = ownBusy;
    compact_ = compact;
    compactRows_ = compactRows;
    showChange();
}

// A built card is rebuilt; one not built yet only follows with the height it expects.
void KitchenOrderCard::showChange() {
    if (content_) {
        rebuild();
    } else {
        setMinimumHeight(expectedHeight());
    }
}

void KitchenOrderCard::build() {
    if (content_ || group_.empty()) return;
    setMinimumHeight(0);
    rebuild();
}

int KitchenOrderCard::heightAt(int width) const {
    if (!content_) return minimumHeight();
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

// Near enough to place the card and size the scroll range before it is built: the header's
// line (and the chips' own line when compact), then per item its row and, with an action,
// the button under it. The built card's layout takes over from this.
int KitchenOrderCard::expectedHeight() const {
    if (group_.empty()) return 0;
    constexpr int kButton = 24;
    const KitchenOrderItem& first = group_.front();
    const QFontMetrics title(fontOf(theme_.textTheme.titleMedium, true));
    const QFontMetrics chip(fontOf(theme_.textTheme.labelMedium));
    const QFontMetrics name(fontOf(theme_.textTheme.bodyLarge));
    const bool chips = first.tableLabel || first.staffName;
    const int chipLine = 6 + std::max(14, chip.height());
    int height = 12 + std::max(title.height(), chips && !compact_ ? chipLine : 0) + 12 + 1;
    if (chips && compact_) height += 8 + chipLine;
    const int square = compactRows_ ? 30 : 34;
    for (size_t i = 0; i < group_.size(); ++i) {
        height += (i > 0 ? 1 : 0) + 10 + std::max(square, name.height()) + 10;
        if (action_ && group_[i].nextStatus()) height += 8 + kButton;
    }
    return height + 2 * std::max(0, int(theme_.card.borderWidth + 0.5));
}

QString KitchenOrderCard::titleText() const {
    return group_.empty() ? QString() : QStringLiteral("#") + group_.front().saleNumber;
}

QStringList KitchenOrderCard::chipTexts() const {
    QStringList out;
    for (QLabel* chip : chips_) out << chip->toolTip();
    return out;
}

void KitchenOrderCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const bool compact = width() < kCompactCard;
    if (compact != compact_ && !group_.empty()) {
        compact_ = compact;
        showChange();
    }
}

// A full-width line under the header, and above every item row but the first a line indented
// by 16 at the start side.
void KitchenOrderCard::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!content_ || rows_.empty()) return;
    QPainter painter(this);
    const QColor color = theme_.divider.color;
    const QRect area = content_->geometry();
    painter.fillRect(QRect(area.left(), area.top() + rows_.front()->y() - 1, area.width(), 1),
                     color);
    const bool rtl = isRightToLeft();
    for (size_t i = 1; i < rows_.size(); ++i) {
        const int y = area.top() + rows_[i]->y() - 1;
        painter.fillRect(QRect(area.left() + (rtl ? 0 : 16), y, area.width() - 16, 1), color);
    }
}

// The widgets are made once; later changes update them in place, so a focused button keeps
// its focus and nothing is laid out anew but what changed.
void KitchenOrderCard::makeContent() {
    const AppTheme& theme = theme_;
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget(content_);
    title_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, header_);
    title_->setObjectName(QStringLiteral("kitchenOrderTitle"));
    title_->setFont(fontOf(theme.textTheme.titleMedium, true));
    time_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, header_, Tone::muted);
    time_->setObjectName(QStringLiteral("kitchenOrderTime"));
    chipsBox_ = new QWidget(header_);
    auto* flow = new FlowLayout(chipsBox_, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    tableChip_ = headerChip(theme, AppIcon::tableRestaurant, chipsBox_, &tableChipText_);
    flow->addWidget(tableChip_);
    staffChip_ = headerChip(theme, AppIcon::person, chipsBox_, &staffChipText_);
    flow->addWidget(staffChip_);
    column->addWidget(header_);
    // Room for the dividers, which the card paints: a line widget each would be styled too.
    column->addSpacing(1);
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(1);
    column->addLayout(rowsColumn_);
    column_->addWidget(content_);
    // A child made after its card was shown stays hidden until it is shown itself.
    content_->show();
}

// Compact: the title and the time over the chips; else all three on one line.
void KitchenOrderCard::arrangeHeader() {
    if (headerCompact_ == int(compact_)) return;
    headerCompact_ = int(compact_);
    // The layouts go, the widgets stay where they are.
    delete header_->layout();
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    headerColumn->setSpacing(8);
    auto* top = new QHBoxLayout;
    if (compact_) {
        top->addWidget(title_, 1);
        top->addWidget(time_);
        headerColumn->addLayout(top);
        headerColumn->addWidget(chipsBox_);
    } else {
        top->setSpacing(10);
        top->addWidget(title_);
        top->addWidget(chipsBox_, 1);
        top->addWidget(time_, 0, Qt::AlignTop);
        headerColumn->addLayout(top);
    }
}

void KitchenOrderCard::updateHeader() {
    const AppLocalizations& t = textsFor(this);
    const KitchenOrderItem& first = group_.front();
    title_->setText(QStringLiteral("#") + first.saleNumber);
    const QLocale locale(t.localeName());
    const QDateTime local = first.createdAt.toLocalTime();
    time_->setText(locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" · ") +
                   locale.toString(local.time(), QLocale::ShortFormat));
    showChip(tableChip_, tableChipText_, first.tableLabel, compact_);
    showChip(
        staffChip_, staffChipText_,
        first.staffName ? std::optional<QString>(t.orderSentBy(*first.staffName)) : std::nullopt,
        compact_);
    chips_.clear();
    if (first.tableLabel) chips_ << tableChipText_;
    if (first.staffName) chips_ << staffChipText_;
    chipsBox_->setVisible(!chips_.isEmpty());
    arrangeHeader();
}

KitchenOrderCard::Row KitchenOrderCard::makeRow(const QString& itemId) {
    const AppTheme& theme = theme_;
    Row r;
    r.row = new QWidget(content_);
    r.row->setObjectName(QStringLiteral("kitchenItemRow"));
    r.row->setProperty("itemId", itemId);
    auto* rowColumn = new QVBoxLayout(r.row);
    rowColumn->setContentsMargins(16, 10, 16, 10);
    rowColumn->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    r.quantity = new RoundedFill<QLabel>(theme.colorScheme.primaryContainer, 8, r.row);
    r.quantity->setTextFormat(Qt::PlainText);
    setTone(r.quantity, Tone::normal, theme);
    r.quantity->setContentsMargins(4, 0, 4, 0);
    r.quantity->setObjectName(QStringLiteral("kitchenItemQuantity"));
    r.quantity->setFont(fontOf(theme.textTheme.labelLarge, true));
    r.quantity->setAlignment(Qt::AlignCenter);
    line->addWidget(r.quantity);
    r.name = makeLabel(theme, QString(), theme.textTheme.bodyLarge, r.row);
    r.name->setObjectName(QStringLiteral("kitchenItemName"));
    r.name->setWordWrap(true);
    line->addWidget(r.name, 1);
    r.badge = new KitchenStatusBadge(theme, KitchenItemStatus::newItem, compactRows_, r.row);
    line->addWidget(r.badge);
    rowColumn->addLayout(line);
    r.button = new BusyButton(theme.colorScheme, r.row, 16);
    r.button->setObjectName(QStringLiteral("kitchenAdvanceButton"));
    setButtonVariant(r.button, AppButtonVariant::filled);
    // The item as the card shows it at the press, not as it was when the row was made.
    connect(r.button, &QPushButton::clicked, this, [this, itemId] { advance(itemId); });
    rowColumn->addWidget(r.button, 0, Qt::AlignRight);
    return r;
}

void KitchenOrderCard::updateRow(Row& r, const KitchenOrderItem& item) {
    const AppTheme& theme = theme_;
    const int square = compactRows_ ? 30 : 34;
    r.quantity->setText(QString::number(item.quantity) + QStringLiteral("×"));
    r.quantity->setMinimumSize(square, square);
    r.name->setText(item.productName);
    r.badge->setStatus(item.status);
    r.badge->setCompact(compactRows_);
    const std::optional<KitchenItemStatus> next = item.nextStatus();
    const bool acts = action_ && next;
    if (acts) {
        r.button->setIdle(actionLabel(textsFor(this), *next));
        // Forward is the reading direction: it points left when the layout runs right to left.
        const bool rtl = isRightToLeft();
        if (r.buttonRtl != int(rtl)) {
            r.buttonRtl = int(rtl);
            r.button->setTrailingIcon(appIcon(rtl ? AppIcon::arrowBack : AppIcon::arrowForward,
                                              theme.colorScheme.onPrimary, 18));
        }
        showBusy(r.button, busy_.contains(item.itemId));
        buttons_.emplace(item.itemId, r.button);
    }
    r.button->setVisible(acts);
}

void KitchenOrderCard::advance(const QString& itemId) {
    for (const KitchenOrderItem& item : group_) {
        if (item.itemId != itemId) continue;
        // Copies: the action may change what the card shows.
        const Action action = action_;
        const KitchenOrderItem pressed = item;
        if (action) action(pressed);
        return;
    }
}

void KitchenOrderCard::rebuild() {
    if (group_.empty()) return;
    if (!content_) makeContent();
    updateHeader();
    buttons_.clear();
    std::map<QString, Row> next;
    rows_.clear();
    for (const KitchenOrderItem& item : group_) {
        auto found = rowsById_.find(item.itemId);
        Row r = found != rowsById_.end() ? found->second : makeRow(item.itemId);
        if (found != rowsById_.end()) rowsById_.erase(found);
        updateRow(r, item);
        rowsColumn_->removeWidget(r.row);
        rowsColumn_->addWidget(r.row);
        r.row->show();
        rows_.push_back(r.row);
        next.emplace(item.itemId, r);
    }
    // Later: the change may come from a press of one of the leaving row's own buttons.
    for (auto& [itemId, r] : rowsById_) {
        rowsColumn_->removeWidget(r.row);
        r.row->hide();
        r.row->deleteLater();
    }
    rowsById_ = std::move(next);
    update();
}
