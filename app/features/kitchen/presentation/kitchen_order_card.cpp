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

QWidget* headerChip(const AppTheme& theme, AppIcon icon, const QString& text, bool compact,
                    QWidget* parent, QList<QLabel*>& chips) {
    auto* chip = new RoundedFill<QWidget>(theme.colorScheme.surfaceContainerHigh, 12, parent);
    chip->setObjectName(QStringLiteral("kitchenHeaderChip"));
    chip->setMaximumWidth(compact ? 210 : 260);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    auto* glyph = new AppIconWidget(icon, 14, chip);
    glyph->setColor(theme.colorScheme.onSurfaceVariant);
    row->addWidget(glyph);
    auto* label = makeLabel(theme, QString(), theme.textTheme.labelMedium, chip, Tone::muted);
    label->setObjectName(QStringLiteral("kitchenHeaderChipText"));
    const int room = (compact ? 210 : 260) - 40;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, room));
    label->setToolTip(plainToolTip(text));
    row->addWidget(label);
    chips << label;
    return chip;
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

void KitchenOrderCard::rebuild() {
    if (group_.empty()) return;
    // Later: the rebuild may come from a press of one of its own buttons.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    chips_.clear();
    buttons_.clear();
    const AppLocalizations& t = textsFor(this);
    const AppTheme& theme = theme_;
    const KitchenOrderItem& first = group_.front();
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(content_);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    headerColumn->setSpacing(8);
    title_ = makeLabel(theme, QStringLiteral("#") + first.saleNumber, theme.textTheme.titleMedium,
                       header);
    title_->setObjectName(QStringLiteral("kitchenOrderTitle"));
    title_->setFont(fontOf(theme.textTheme.titleMedium, true));
    const QLocale locale(t.localeName());
    const QDateTime local = first.createdAt.toLocalTime();
    auto* time =
        makeLabel(theme,
                  locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" · ") +
                      locale.toString(local.time(), QLocale::ShortFormat),
                  theme.textTheme.bodySmall, header, Tone::muted);
    time->setObjectName(QStringLiteral("kitchenOrderTime"));
    auto* chips = new QWidget(header);
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    if (first.tableLabel) {
        flow->addWidget(headerChip(theme, AppIcon::tableRestaurant, *first.tableLabel, compact_,
                                   chips, chips_));
    }
    if (first.staffName) {
        flow->addWidget(headerChip(theme, AppIcon::person, t.orderSentBy(*first.staffName),
                                   compact_, chips, chips_));
    }
    chips->setVisible(!chips_.isEmpty());
    if (compact_) {
        auto* top = new QHBoxLayout;
        top->addWidget(title_, 1);
        top->addWidget(time);
        headerColumn->addLayout(top);
        headerColumn->addWidget(chips);
    } else {
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(title_);
        top->addWidget(chips, 1);
        top->addWidget(time, 0, Qt::AlignTop);
        headerColumn->addLayout(top);
    }
    column->addWidget(header);
    // Room for the dividers, which the card paints: a line widget each would be styled too.
    column->addSpacing(1);
    rows_.clear();

    const bool compactRow = compactRows_;
    for (size_t i = 0; i < group_.size(); ++i) {
        const KitchenOrderItem& item = group_[i];
        if (i > 0) column->addSpacing(1);
        auto* row = new QWidget(content_);
        rows_.push_back(row);
        row->setObjectName(QStringLiteral("kitchenItemRow"));
        row->setProperty("itemId", item.itemId);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(16, 10, 16, 10);
        rowColumn->setSpacing(8);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        const int square = compactRow ? 30 : 34;
        auto* quantity = new RoundedFill<QLabel>(theme.colorScheme.primaryContainer, 8, row);
        quantity->setTextFormat(Qt::PlainText);
        setTone(quantity, Tone::normal, theme);
        quantity->setText(QString::number(item.quantity) + QStringLiteral("×"));
        quantity->setContentsMargins(4, 0, 4, 0);
        quantity->setObjectName(QStringLiteral("kitchenItemQuantity"));
        quantity->setFont(fontOf(theme.textTheme.labelLarge, true));
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumSize(square, square);
        line->addWidget(quantity);
        auto* name = makeLabel(theme, item.productName, theme.textTheme.bodyLarge, row);
        name->setObjectName(QStringLiteral("kitchenItemName"));
        name->setWordWrap(true);
        line->addWidget(name, 1);
        line->addWidget(new KitchenStatusBadge(theme, item.status, compactRow, row));
        rowColumn->addLayout(line);
        const std::optional<KitchenItemStatus> next = item.nextStatus();
        if (action_ && next) {
            auto* button = new BusyButton(theme.colorScheme, row, 16);
            button->setObjectName(QStringLiteral("kitchenAdvanceButton"));
            setButtonVariant(button, AppButtonVariant::filled);
            button->setIdle(actionLabel(t, *next));
            // Forward is the reading direction: it points left when the layout runs right to
            // left.
            button->setTrailingIcon(
                appIcon(isRightToLeft() ? AppIcon::arrowBack : AppIcon::arrowForward,
                        theme.colorScheme.onPrimary, 18));
            showBusy(button, busy_.contains(item.itemId));
            buttons_.emplace(item.itemId, button);
            const Action action = action_;
            connect(button, &QPushButton::clicked, button, [action, item] { action(item); });
            rowColumn->addWidget(button, 0, Qt::AlignRight);
        }
        column->addWidget(row);
    }
    column_->addWidget(content_);
    // A child made after its card was shown stays hidden until it is shown itself.
    content_->show();
}
