/*
 * Shows the expenses of the current business as cards, with period and category filters, a total
 * and a count, and lets admins and managers add, edit and delete entries. The callbacks given to
 * setFlow() decide who may see the page and follow the expenses; changes end in refreshBody(),
 * which builds one view from the data, the filters and the clock and fills the chips, total and
 * rows from it. relayout() decides between one and two panes and stores columns_ and twoPanes_,
 * which refreshBody() and placeChipRows() then read. Cards only emit signals; the screen opens the
 * dialogs and does the deleting.
 */
#include "features/expenses/presentation/expenses_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "core/utils/money_format.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/expenses/presentation/expense_category_localization.h"
#include "features/expenses/providers/expense_repository_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/centred_box.h"
#include "shared/confirm_dialog.h"
#include "shared/flow_layout.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/pill_chip.h"
#include "shared/plain_tool_tip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The moment is turned into local time before its day is taken, so 23:30 UTC on March 1 reads "Mar
// 2" for a user two hours ahead of UTC. Month names are English whatever the language of the
// interface.
QString formatCardDate(const QDateTime& date) {
    return QLocale(QLocale::English)
        .toString(date.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

// Puts `host` in a frameless area that scrolls sideways only. The area takes ownership of `host`,
// and since it is not set to resize its widget, the host keeps its own size until placeChipRows()
// adjusts it.
QScrollArea* makeStrip(QWidget* host, QWidget* parent) {
    auto* strip = new QScrollArea(parent);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setWidget(host);
    strip->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which turns the host's background filling on; set earlier,
    // it would be undone and the host would paint over the card.
    host->setAutoFillBackground(false);
    return strip;
}

}  // namespace

// Builds the empty frame of a card; show() fills it, and may do so again with another expense,
// since the list binds cards to rows.
ExpenseCard::ExpenseCard(const AppTheme& theme, QWidget* parent) : TapCard(parent) {
    setObjectName(QStringLiteral("expenseCard"));
    markAsCard(this);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 6, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    categoryLabel_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    categoryLabel_->setObjectName(QStringLiteral("expenseCategory"));
    categoryLabel_->setFont(fontOf(theme.textTheme.titleMedium, true));
    // With an ignored width hint a long category cannot widen the card. It also keeps the elided
    // text set in resizeEvent() from changing the label's width and so setting off another resize.
    categoryLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(categoryLabel_, 1);
    delete_ = new QToolButton(this);
    delete_->setObjectName(QStringLiteral("expenseDeleteButton"));
    delete_->setAutoRaise(true);
    delete_->setIcon(appIcon(AppIcon::deleteOutline, theme.colorScheme.error, 20));
    // Both signals read expense_ at the moment of the click, so a card that has been given another
    // row reports the expense it shows now, not the one it showed first.
    connect(delete_, &QToolButton::clicked, this, [this] { emit deleteRequested(expense_); });
    connect(this, &TapCard::tapped, this, [this] { emit editRequested(expense_); });
    top->addWidget(delete_);
    column->addLayout(top);
    amount_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, this, Tone::primary);
    amount_->setObjectName(QStringLiteral("expenseAmount"));
    amount_->setFont(fontOf(theme.textTheme.titleLarge, true));
    column->addWidget(amount_);
    detail_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    detail_->setObjectName(QStringLiteral("expenseDetail"));
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(detail_);
}

// Fills the card from `expense` and keeps a copy for the signals. Every label is set on each call,
// so nothing of a previously shown expense stays behind.
void ExpenseCard::show(const ExpenseEntity& expense, const QString& currency) {
    expense_ = expense;
    const AppLocalizations& texts = textsFor(this);
    category_ = localizedExpenseCategory(texts, expense.category);
    delete_->setToolTip(texts.delete_());
    amount_->setText(formatMoney(currency, expense.amount));
    // The date is always there, while the payment method and the note join only when present. With
    // a method and an empty note there are two parts and a single separator.
    QStringList parts{formatCardDate(expense.expenseDate)};
    if (expense.paymentMethod) parts << localizedPaymentMethodName(texts, *expense.paymentMethod);
    if (expense.note && !expense.note->isEmpty()) parts << *expense.note;
    detail_->setText(parts.join(QStringLiteral(" · ")));
    // The detail line is not elided but cut off at the card's edge, so the tooltip carries the
    // whole text.
    detail_->setToolTip(plainToolTip(detail_->text()));
    // A card that has not been laid out yet may have a very narrow label. The floor of 40 keeps
    // the text from being elided to nothing; resizeEvent() elides it again once the real width is
    // known.
    categoryLabel_->setText(categoryLabel_->fontMetrics().elidedText(
        category_, Qt::ElideRight, qMax(40, categoryLabel_->width())));
}

// Returns the full localized name, not the label's text, which may be shortened.
QString ExpenseCard::categoryText() const { return category_; }
QString ExpenseCard::amountText() const { return amount_->text(); }
QString ExpenseCard::detailText() const { return detail_->text(); }

void ExpenseCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Elides from category_ rather than from the label's current text, so letters lost in a narrow
    // card come back when it grows.
    categoryLabel_->setText(categoryLabel_->fontMetrics().elidedText(
        category_, Qt::ElideRight, qMax(40, categoryLabel_->width())));
}

// Builds all widgets once, then places them with relayout() and hands the page its callbacks. The
// callbacks use the widgets made here, so setFlow() has to stay at the end.
ExpensesListScreen::ExpensesListScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("expenses"), parent), container_(container) {
    setObjectName(QStringLiteral("expensesListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    connect(page()->floatingButton(), &QPushButton::clicked, this, [this] { addExpense(); });

    CentredBox* centred = makeCentredContent(1440, this, &content_);
    panes_ = new QHBoxLayout(content_);
    panes_->setSpacing(16);
    sideScroll_ = makeScrollColumn(content_, &sideColumn_, 10);
    sideScroll_->setObjectName(QStringLiteral("expensesSideColumn"));
    panes_->addWidget(sideScroll_);
    mainScroll_ = makeScrollColumn(content_, &mainColumn_, 10);
    mainScroll_->setObjectName(QStringLiteral("expensesMainColumn"));
    panes_->addWidget(mainScroll_, 1);

    // The filter card, the total card, the list and the empty panel are only children of content_
    // at this point. relayout() puts them into the side or main column.
    filterCard_ = new QFrame(content_);
    filterCard_->setObjectName(QStringLiteral("expensesFilterCard"));
    markAsCard(filterCard_);
    auto* filter = filterColumn_ = new QVBoxLayout(filterCard_);
    filter->setContentsMargins(14, 10, 10, 14);
    filter->setSpacing(10);
    auto* filterHeader = new QHBoxLayout;
    filterTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, filterCard_);
    filterTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    filterHeader->addWidget(filterTitle_, 1);
    refresh_ = new QToolButton(filterCard_);
    refresh_->setObjectName(QStringLiteral("expensesRefreshButton"));
    refresh_->setAutoRaise(true);
    refresh_->setIcon(appIcon(AppIcon::refresh, theme.colorScheme.onSurfaceVariant, 20));
    connect(refresh_, &QToolButton::clicked, this, [this] { refreshList(); });
    filterHeader->addWidget(refresh_);
    filter->addLayout(filterHeader);
    auto* periodHost = periodHost_ = new QWidget;
    periodFlow_ = new FlowLayout(periodHost);
    // This order is repeated in the labels set by the text callback and in refreshBody(), which
    // both match chips by index. A new period must go into all three at the same place, or a chip
    // would show one period and select another.
    const ExpensePeriod periods[] = {ExpensePeriod::today, ExpensePeriod::week,
                                     ExpensePeriod::month, ExpensePeriod::all};
    for (ExpensePeriod period : periods) {
        auto* chip = new PillChip(theme, PillChipLook::outlined,
                                  QStringLiteral("expensePeriodChip"), periodHost);
        connect(chip, &QPushButton::clicked, this, [this, period] { setPeriod(period); });
        periodFlow_->addWidget(chip);
        periodChips_ << chip;
    }
    periodStrip_ = makeStrip(periodHost, filterCard_);
    filter->addWidget(periodStrip_);
    categoryHost_ = new QWidget;
    categoryFlow_ = new FlowLayout(categoryHost_);
    categoryStrip_ = makeStrip(categoryHost_, filterCard_);
    filter->addWidget(categoryStrip_);

    totalCard_ = new QFrame(content_);
    totalCard_->setObjectName(QStringLiteral("expensesTotalCard"));
    markAsCard(totalCard_);
    auto* totalRow = new QHBoxLayout(totalCard_);
    totalRow->setContentsMargins(16, 14, 16, 14);
    auto* totals = new QVBoxLayout;
    totalCaption_ =
        makeLabel(theme, QString(), theme.textTheme.labelMedium, totalCard_, Tone::muted);
    totals->addWidget(totalCaption_);
    total_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, totalCard_);
    total_->setObjectName(QStringLiteral("expensesTotal"));
    total_->setFont(fontOf(theme.textTheme.headlineSmall, true));
    totals->addWidget(total_);
    totalRow->addLayout(totals, 1);
    count_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, totalCard_, Tone::muted);
    count_->setObjectName(QStringLiteral("expensesCount"));
    totalRow->addWidget(count_);

    list_ = new LazyRowList(content_);
    list_->setContentsMargins(0, 0, 0, 80);
    // The first function makes a card and the second fills it for a row. The cast in the second
    // holds because the first creates nothing but ExpenseCard. Signals are connected once, at
    // creation, so filling a card again does not connect them twice.
    list_->setRowWidgets(
        [this](QWidget* parent) -> QWidget* {
            auto* card = new ExpenseCard(container_.read(appThemeProvider), parent);
            connect(card, &ExpenseCard::editRequested, this, &ExpensesListScreen::editExpense);
            connect(card, &ExpenseCard::deleteRequested, this, &ExpensesListScreen::confirmDelete);
            return card;
        },
        [this](QWidget* card, int row) {
            static_cast<ExpenseCard*>(card)->show(rows_.at(row), currency());
        });
    // Every card has one line of each: one height for all.
    list_->setShape([](int) { return QString(); });
    list_->setModel(&rows_);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        appIcon(AppIcon::receiptLong, theme.colorScheme.outline, 48).pixmap(48, 48));
    const ListEmptyState empty = makeListEmptyState(theme, QStringLiteral("expenses"), emptyIcon,
                                                    QMargins(24, 40, 24, 80), false, content_);
    empty_ = empty.panel;
    emptyTitle_ = empty.title;
    emptyText_ = empty.text;

    setContent(centred);

    // These are the three providers the first callback below reads. If it comes to depend on
    // another one, that one needs a line here too.
    refreshOn(authSessionProvider);
    refreshOn(effectiveBusinessIdProvider);
    refreshOn(effectiveBusinessProvider);
    // The first call always counts as a change because laidOut_ is not yet set, so the cards get
    // their places and columns_ its value before the flow starts.
    relayout();
    setFlow({
        [this] {
            const std::optional<StaffEntity> me = container_.read(authSessionProvider);
            const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
            business_ = container_.read(effectiveBusinessProvider);
            // The role is tested before the business, so someone without the rights, or nobody
            // signed in, is refused even when no business is chosen.
            if (!me || (me->role != StaffRole::admin && me->role != StaffRole::manager))
                return ListGate::refused();
            if (!businessId || !business_) return ListGate::noBusiness();
            return ListGate::open(*businessId);
        },
        [this](const AppLocalizations& texts) {
            page()->setTitle(texts.expenses2());
            // The subtitle is emptied here; the last callback and relayout() set it again, and
            // only on a page at least 600 wide.
            page()->setSubtitle(QString());
            refusedText()->setText(texts.onlyManagersAndAdministratorsCanManageExpenses());
            QPushButton* add = page()->floatingButton();
            add->setText(buttonLabel(texts.addExpense()));
            add->setIcon(
                appIcon(AppIcon::add, container_.read(appThemeProvider).colorScheme.onPrimary, 22));
            filterTitle_->setText(texts.filters());
            refresh_->setToolTip(texts.refresh());
            const QString periodLabels[] = {texts.today(), texts.sevenDays(), texts.thirtyDays(),
                                            texts.allTime()};
            for (int i = 0; i < periodChips_.size(); ++i)
                periodChips_[i]->setLabel(periodLabels[i]);
            totalCaption_->setText(texts.totalExpenses());
            emptyTitle_->setText(texts.noExpensesFound());
            emptyText_->setText(texts.tryADifferentDateRangeOrCategory());
        },
        [this](const std::optional<QString>& id) {
            // News about the followed expenses, whether loading, failed or loaded, comes back
            // through refreshBody(), which sorts out the state.
            expenses_.follow(container_, id, [this] { refreshBody(); });
        },
        [this] {
            page()->setSubtitle(
                width() >= 600 ? textsFor(this).trackRentUtilitiesAndOtherOutgoings() : QString());
            refreshBody();
        },
    });
}

// Reads business_, the copy stored by the gate callback, and falls back to USD while there is
// none.
QString ExpensesListScreen::currency() const {
    return business_ ? business_->currency : QStringLiteral("USD");
}

// Redraws everything that depends on the data or the filters. It does nothing without a business,
// and can be called at any time after that: it starts from the current state and keeps nothing
// from the previous run except period_ and category_.
void ExpensesListScreen::refreshBody() {
    if (!businessId()) return;
    const AppLocalizations& texts = textsFor(this);
    // When showState() returns false the state has no list to show, so the value must not be read
    // before this test has passed.
    if (!showState(
            expenses_.value(),
            [&texts](const QString& error) { return texts.couldNotLoadExpenses(error); },
            expenses_.retry(container_))) {
        return;
    }
    showContent();
    const std::vector<ExpenseEntity>& all = expenses_.value().value();
    // Chips, total, count and rows all come from this one view, so they cannot disagree. The time
    // is read anew on each call, which lets the periods move on with the clock.
    const ExpenseListView view =
        buildExpenseListView(all, period_, category_, container_.read(clockProvider)->now());
    const ExpensePeriod periods[] = {ExpensePeriod::today, ExpensePeriod::week,
                                     ExpensePeriod::month, ExpensePeriod::all};
    for (int i = 0; i < periodChips_.size(); ++i)
        periodChips_[i]->setSelected(periods[i] == period_);

    // The category chips: "All categories", then each stored category.
    // Later: the tapped chip may be the one telling us of its click.
    for (QPushButton* chip : categoryButtons_) {
        categoryFlow_->removeWidget(chip);
        // deleteLater() leaves the old chip alive until control is back in the event loop; hiding
        // it now keeps it from being drawn along with its replacements.
        chip->hide();
        chip->deleteLater();
    }
    categoryButtons_.clear();
    // This looks at all expenses, not at the filtered ones. A filter that matches nothing
    // therefore keeps the chips on screen, and the user can still choose another category.
    hasCategories_ = !all.empty();
    if (!all.empty()) {
        const AppTheme theme = container_.read(appThemeProvider);
        auto* allChip = new PillChip(theme, PillChipLook::outlined,
                                     QStringLiteral("expenseCategoryChip"), categoryHost_);
        allChip->setLabel(texts.allCategories());
        allChip->setSelected(!category_);
        connect(allChip, &QPushButton::clicked, this, [this] { setCategoryFilter(std::nullopt); });
        categoryFlow_->addWidget(allChip);
        categoryButtons_ << allChip;
        for (const QString& name : view.categories) {
            auto* chip = new PillChip(theme, PillChipLook::outlined,
                                      QStringLiteral("expenseCategoryChip"), categoryHost_);
            chip->setLabel(localizedExpenseCategory(texts, name));
            // The label is translated, so the stored name is kept beside it as a property.
            chip->setProperty("category", name);
            chip->setSelected(category_ && *category_ == name);
            // `name` is captured by value because the view it comes from is gone when the click
            // arrives, and because this chip is itself replaced while its click is being handled.
            connect(chip, &QPushButton::clicked, this, [this, name] { setCategoryFilter(name); });
            categoryFlow_->addWidget(chip);
            categoryButtons_ << chip;
        }
    }

    total_->setText(formatMoney(currency(), view.total));
    count_->setText(texts.entriesCount(view.count));
    // The desktop has no text scale factor of its own: a grid cell is 112 high.
    list_->setColumns(columns_);
    list_->setRowHeight(columns_ == 2 ? 112 : -1);
    list_->setSpacing(12, columns_ == 2 ? 12 : 10);
    rows_.setRows(view.shown);
    list_->setVisible(!view.shown.empty());
    empty_->setVisible(view.shown.empty());
    // Comes last because the height of the category strip depends on the chips just made, and its
    // visibility on hasCategories_.
    placeChipRows();
}

void ExpensesListScreen::setPeriod(ExpensePeriod period) {
    period_ = period;
    refreshBody();
}

void ExpensesListScreen::setCategoryFilter(std::optional<QString> category) {
    // An empty value means all categories. The argument is taken by value and moved, so it does
    // not depend on the chip that sent it.
    category_ = std::move(category);
    refreshBody();
}

void ExpensesListScreen::refreshList() {
    // Only the provider is invalidated; the rows are left alone until refreshBody() runs with a
    // new state.
    if (businessId()) container_.invalidate(expensesForBusinessProvider(*businessId()));
}

void ExpensesListScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    relayout();
}

// Works out panes and columns from the width. Margins and the side width are set on every call,
// but widgets are moved only when the number of panes or columns changes, so dragging the window
// edge does not rebuild the layouts at each step.
void ExpensesListScreen::relayout() {
    const int w = width();
    const bool twoPanes = w >= kTwoPanes;
    const int sideWidth = w >= kWideSide ? 360 : 320;
    // What is left for the list beside the side column, the gap of 16 and the padding. A width of
    // 1300 with a side column of 360 leaves 924 less the padding on both sides. Two columns need
    // two panes as well as enough list width.
    const int listWidth = twoPanes ? w - sideWidth - 16 - screenPadding(w).left() * 2 : w;
    const int columns = twoPanes && listWidth >= kGridList ? 2 : 1;
    const bool changed = !laidOut_ || twoPanes != twoPanes_ || columns != columns_;
    laidOut_ = true;
    twoPanes_ = twoPanes;
    columns_ = columns;
    const QMargins padding = screenPadding(w);
    panes_->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    sideScroll_->setFixedWidth(sideWidth);
    if (changed) {
        for (QWidget* widget :
             {static_cast<QWidget*>(filterCard_), static_cast<QWidget*>(totalCard_),
              static_cast<QWidget*>(list_), empty_}) {
            // The widgets are taken out of both columns since either may hold them; removing one
            // that is not in a layout does nothing.
            sideColumn_->removeWidget(widget);
            mainColumn_->removeWidget(widget);
        }
        if (twoPanes) {
            sideColumn_->insertWidget(0, filterCard_);
            mainColumn_->insertWidget(0, totalCard_);
            mainColumn_->insertWidget(1, list_);
            mainColumn_->insertWidget(2, empty_);
        } else {
            mainColumn_->insertWidget(0, filterCard_);
            mainColumn_->insertWidget(1, totalCard_);
            mainColumn_->insertWidget(2, list_);
            mainColumn_->insertWidget(3, empty_);
        }
        sideScroll_->setVisible(twoPanes);
        periodFlow_->setWrapping(twoPanes);
        categoryFlow_->setWrapping(twoPanes);
        // Wrapping rows sit in the card; a single row scrolls sideways in its strip.
        for (auto [host, strip] :
             {std::pair{periodHost_, periodStrip_}, std::pair{categoryHost_, categoryStrip_}}) {
            if (twoPanes) {
                // takeWidget() hands the host back without a parent, and the layout below gives it
                // a new one. The test matters because a change of columns alone also comes here,
                // when the host has already left its strip.
                if (strip->widget() == host) strip->takeWidget();
                // The host goes in at its strip's own index and so takes its place. With the
                // header at 0 and the strips at 1 and 2, the period host lands at 1, pushing the
                // strips to 2 and 3, and the category host then lands at 3.
                filterColumn_->insertWidget(filterColumn_->indexOf(strip), host);
            } else {
                // The host leaves the card's layout before the strip takes it over, so that two
                // parents never try to place it. If the strip already holds it, neither line
                // changes anything.
                filterColumn_->removeWidget(host);
                strip->setWidget(host);
            }
        }
        placeChipRows();
    }
    if (businessId()) {
        page()->setSubtitle(w >= 600 ? textsFor(this).trackRentUtilitiesAndOtherOutgoings()
                                     : QString());
        // Needed on top of the moves above because only refreshBody() passes columns_ and the row
        // height to the list.
        refreshBody();
    }
}

QList<ExpenseCard*> ExpensesListScreen::cards() const {
    // isVisibleTo() asks whether the list would be visible if this screen were, so the answer does
    // not depend on the window being open.
    if (mode() != QLatin1String("content") || !list_->isVisibleTo(this)) return {};
    return list_->rowWidgetsAs<ExpenseCard>();
}

QList<QPushButton*> ExpensesListScreen::categoryChips() const {
    return categoryHost_->isVisibleTo(this) ? categoryButtons_ : QList<QPushButton*>();
}

// Shows each chip row either directly in the card (two panes) or inside its strip (one pane), and
// sizes the strips. It relies on relayout() having put the hosts where twoPanes_ says.
void ExpensesListScreen::placeChipRows() {
    periodStrip_->setVisible(!twoPanes_);
    categoryStrip_->setVisible(!twoPanes_ && hasCategories_);
    // Changing a widget's parent hides it, so a host that relayout() has just moved has to be
    // shown again explicitly.
    periodHost_->show();
    categoryHost_->setVisible(hasCategories_);
    for (auto [host, strip] :
         {std::pair{periodHost_, periodStrip_}, std::pair{categoryHost_, categoryStrip_}}) {
        if (twoPanes_) continue;
        // The strip does not resize its host, so after a change of chips the host must be fitted
        // to them here, and the strip's fixed height taken from the same hint.
        host->adjustSize();
        strip->setFixedHeight(host->sizeHint().height() + 14);
    }
}

QString ExpensesListScreen::totalText() const { return total_->text(); }
QString ExpensesListScreen::countText() const { return count_->text(); }

void ExpensesListScreen::addExpense() {
    if (!businessId()) return;
    showAddEditExpenseDialog(this, container_, *businessId(), currency());
}

void ExpensesListScreen::editExpense(const ExpenseEntity& expense) {
    if (!businessId()) return;
    showAddEditExpenseDialog(this, container_, *businessId(), currency(), expense);
}

// Asks first, then deletes and reports the outcome in a snack bar. The rows are not touched here;
// they are set only in refreshBody().
void ExpensesListScreen::confirmDelete(const ExpenseEntity& expense) {
    const AppLocalizations& texts = textsFor(this);
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    const QString amount =
        formatMoney(business ? business->currency : QStringLiteral("USD"), expense.amount);
    ConfirmRequest request;
    request.title = texts.deleteExpense();
    request.text = texts.removeExpenseConfirmation(expense.category, amount);
    request.cancelLabel = texts.cancel();
    request.confirmLabel = texts.delete_();
    QPointer<ExpensesListScreen> self(this);
    // The answer comes later, when the screen may be gone and the card may show another row. Hence
    // the guarded pointer, and the expense captured by value.
    askToConfirm(this, container_.read(appThemeProvider), request, [self, expense](bool yes) {
        if (!yes || !self || !isMounted(self)) return;
        QFuture<void> write;
        try {
            // Uses the expense's own business id, so the right entry is deleted even if another
            // business was selected while the question was open.
            write = self->container_.read(expenseRepositoryProvider)
                        ->softDelete(expense.businessId, expense.id);
        } catch (...) {
            // Catches what is thrown while the write is being started, before there is a future;
            // later failures are handled in the callback below.
            AppSnackBar::error(self, self->container_,
                               textsFor(self).couldNotDeleteExpense(
                                   userFacingErrorText(std::current_exception())));
            return;
        }
        whenFinished(write, self.data(), [self](QFuture<void> done) {
            // The screen is checked a second time because it can also go away while the write is
            // running.
            if (!self || !isMounted(self)) return;
            try {
                // The future is already finished, so this does not block. It is called to rethrow
                // a failure stored in the future; without it a failed delete would be reported as
                // a success.
                done.waitForFinished();
                AppSnackBar::success(self, self->container_, textsFor(self).expenseRemoved());
            } catch (...) {
                AppSnackBar::error(self, self->container_,
                                   textsFor(self).couldNotDeleteExpense(
                                       userFacingErrorText(std::current_exception())));
            }
        });
    });
}

QWidget* createExpensesListScreen(ProviderContainer& container, QWidget* parent) {
    return new ExpensesListScreen(container, parent);
}
