#include "features/kitchen/presentation/kitchen_items_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "features/kitchen/presentation/kitchen_history_grid.h"
#include "features/kitchen/presentation/kitchen_history_model.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/circular_progress_indicator.h"

KitchenItemsView::KitchenItemsView(const AppTheme& theme, QString emptyText,
                                   std::function<void()> retry, Cards cards, QWidget* parent)
    : QWidget(parent), theme_(theme), retry_(std::move(retry)) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);
    loading_ = makeLoadingPage(theme.colorScheme, pages_);
    pages_->addWidget(loading_);
    errorHost_ = new AppErrorHost(pages_);
    pages_->addWidget(errorHost_);
    empty_ = new QWidget(pages_);
    empty_->setObjectName(QStringLiteral("kitchenEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* icon = new AppIconWidget(AppIcon::soupKitchen, 64, empty_);
    icon->setColor(theme.colorScheme.outline);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyText_ = makeLabel(theme, emptyText, theme.textTheme.titleMedium, empty_, Tone::muted);
    emptyText_->setObjectName(QStringLiteral("kitchenEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    pages_->addWidget(empty_);
    if (cards == Cards::painted) {
        painted_ = new KitchenHistoryGrid(theme, pages_);
        connect(painted_, &KitchenHistoryGrid::scrolledToEnd, this, [this] {
            if (more_) more_();
        });
        pages_->addWidget(painted_);
        return;
    }
    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("kitchenCardsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    grid_ = new QWidget(scroll_);
    grid_->setObjectName(QStringLiteral("kitchenCardsGrid"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(16, 16, 16, 16);
    gridLayout_->setSpacing(16);
    scroll_->setWidget(grid_);
    // The view's own resize comes before its scroll area's, so the columns follow the
    // viewport's resize, the width they are laid out in.
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        buildCardsInSight();
        if (more_ && bar->maximum() > 0 && value >= bar->maximum() - bar->pageStep() / 2) more_();
    });
    pages_->addWidget(scroll_);
}

void KitchenItemsView::setEmptyText(const QString& text) { emptyText_->setText(text); }

QWidget* KitchenItemsView::currentPage() const { return pages_->currentWidget(); }

void KitchenItemsView::setItems(const AsyncValue<std::vector<KitchenOrderItem>>& items,
                                const QSet<QString>& busy, const KitchenOrderCard::Action& action,
                                bool compactRows) {
    if (!items.hasValue()) {
        if (!items.hasError()) {
            pages_->setCurrentWidget(loading_);
            return;
        }
        errorHost_->showError(theme_, userFacingErrorText(items.error()), retry_,
                              QStringLiteral("kitchenErrorPanel"));
        pages_->setCurrentWidget(errorHost_);
        return;
    }
    if (painted_) {
        if (items.value().empty()) {
            pages_->setCurrentWidget(empty_);
        } else {
            painted_->setCompactRows(compactRows);
            painted_->model()->setItems(items.value(), theme_.colorScheme, this);
            pages_->setCurrentWidget(painted_);
        }
        return;
    }
    const auto groups = groupKitchenItemsBySale(items.value());
    if (groups.empty()) {
        for (auto& [key, card] : cards_) delete card;
        cards_.clear();
        order_.clear();
        placed_.clear();
        pages_->setCurrentWidget(empty_);
        return;
    }
    std::map<QString, KitchenOrderCard*> next;
    order_.clear();
    for (const auto& group : groups) {
        const QString& saleId = group.front().saleId;
        KitchenOrderCard* card = nullptr;
        if (auto found = cards_.find(saleId); found != cards_.end()) {
            card = found->second;
            cards_.erase(found);
        } else {
            card = new KitchenOrderCard(theme_, grid_);
            // The columns share the width equally, whatever each card's content asks for.
            QSizePolicy policy = card->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            card->setSizePolicy(policy);
            // Built at the width the grid gives it, a card is laid out once, and compact or
            // not from the start rather than rebuilt when the grid first places it.
            card->resize(kitchenCardWidth(viewWidth()), card->height());
        }
        next.emplace(saleId, card);
        order_.push_back(saleId);
    }
    for (auto& [key, card] : cards_) delete card;
    cards_ = std::move(next);
    for (const auto& group : groups) {
        KitchenOrderCard* card = cards_.at(group.front().saleId);
        card->show(group, busy, action, compactRows);
    }
    place();
    buildCardsInSight();
    pages_->setCurrentWidget(scroll_);
}

QList<KitchenOrderCard*> KitchenItemsView::cards() const {
    QList<KitchenOrderCard*> out;
    for (const QString& key : order_) out << cards_.at(key);
    return out;
}

bool KitchenItemsView::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        place();
        buildCardsInSight();
    }
    return QWidget::eventFilter(watched, event);
}

// Until the scroll area is first shown, its viewport keeps the size it was made with.
int KitchenItemsView::viewWidth() const {
    const QWidget* viewport = scroll_->viewport();
    return scroll_->isVisible() && viewport->width() > 0 ? viewport->width() : width();
}

// Rows of equal-width cards, 16 apart both ways inside a 16 margin; each card keeps its
// own height at the top of its row, so a row is as tall as its tallest card.
void KitchenItemsView::place() {
    const int width = viewWidth();
    const int columns = kitchenCardColumns(width);
    const bool sameGrid = columns == columns_ && placed_ == order_;
    columns_ = columns;
    if (sameGrid) return;
    while (QLayoutItem* item = gridLayout_->takeAt(0)) delete item;
    for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
    for (int r = 0; r < gridLayout_->rowCount(); ++r) gridLayout_->setRowStretch(r, 0);
    for (size_t i = 0; i < order_.size(); ++i) {
        KitchenOrderCard* card = cards_.at(order_[i]);
        gridLayout_->addWidget(card, int(i) / columns_, int(i) % columns_, Qt::AlignTop);
        card->show();
    }
    for (int c = 0; c < columns_; ++c) gridLayout_->setColumnStretch(c, 1);
    // The rows keep to the top; what height is left stays below the last one.
    gridLayout_->setRowStretch((int(order_.size()) + columns_ - 1) / columns_, 1);
    placed_ = order_;
}

// The rows from the top of the scroll down to one screen below its sight have their cards
// built; the rows are measured as the grid places them, built cards at their own height and
// the others at the height they expect, so a row that grows as it is built pushes the rest.
void KitchenItemsView::buildCardsInSight() {
    if (order_.empty()) return;
    const int sight = scroll_->isVisible() ? scroll_->viewport()->height() : height();
    const int top = scroll_->verticalScrollBar()->value();
    const int bottom = top + 2 * sight;
    const int cardWidth = kitchenCardWidth(viewWidth());
    const auto tallestOf = [&](size_t first, size_t end) {
        int tallest = 0;
        for (size_t i = first; i < end; ++i)
            tallest = std::max(tallest, cards_.at(order_[i])->heightAt(cardWidth));
        return tallest;
    };
    int rowTop = 16;
    for (size_t first = 0; first < order_.size() && rowTop <= bottom; first += size_t(columns_)) {
        const size_t end = std::min(order_.size(), first + size_t(columns_));
        if (rowTop + tallestOf(first, end) >= top) {
            for (size_t i = first; i < end; ++i) cards_.at(order_[i])->build();
        }
        rowTop += tallestOf(first, end) + 16;
    }
}
