/*
 * Declares a card for one expense and the page that lists such cards. ExpenseCard gets its data
 * through show() and reports wishes to edit or delete as signals carrying the whole expense, so a
 * receiver needs no lookup by id. ExpensesListScreen keeps the chosen period, the optional
 * category and the business, takes expenses from a provider family keyed by business id, and holds
 * rows identified by expense id. Its const getters expose the current filters, texts and layout
 * without changing them.
 */
#pragma once

#include <QFrame>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/expenses/domain/expense_list_filter.h"
#include "features/expenses/providers/expenses_stream_provider.h"
#include "shared/lazy_row_list.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class PillChip;
class FlowLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One expense: its category, amount, and date · method · note; a tap edits it.
class ExpenseCard : public TapCard {
    Q_OBJECT

public:
    ExpenseCard(const AppTheme& theme, QWidget* parent = nullptr);
    // This overload hides the show() inherited from QWidget, which the using line below brings
    // back; without it card->show() would not compile.
    void show(const ExpenseEntity& expense, const QString& currency);
    using QFrame::show;

    // The reference points at the card's own field and reads whatever that field holds later, so
    // copy the expense if it has to outlive the card or its next change.
    const ExpenseEntity& expense() const { return expense_; }
    QString categoryText() const;
    QString amountText() const;
    QString detailText() const;
    QToolButton* deleteButton() const { return delete_; }

signals:
    void editRequested(const ExpenseEntity& expense);
    void deleteRequested(const ExpenseEntity& expense);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ExpenseEntity expense_;
    QString category_;
    QLabel* categoryLabel_;
    QLabel* amount_;
    QLabel* detail_;
    QToolButton* delete_;
};

// The page on which admins and managers keep the current business's expenses: filtered by
// period and category, with their total, added and edited in the expense dialog, removed
// after a confirmation.
class ExpensesListScreen : public ListPage {
    Q_OBJECT

public:
    static constexpr int kTwoPanes = 900;
    static constexpr int kWideSide = 1200;
    static constexpr int kGridList = 820;

    explicit ExpensesListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setPeriod(ExpensePeriod period);
    // No value stands for no chosen category. An empty string is still a value, so pass
    // std::nullopt to drop the filter.
    void setCategoryFilter(std::optional<QString> category);
    ExpensePeriod period() const { return period_; }
    const std::optional<QString>& categoryFilter() const { return category_; }
    void refreshList();
    void addExpense();
    void editExpense(const ExpenseEntity& expense);
    void confirmDelete(const ExpenseEntity& expense);

    // The cards made now: those of the expenses in sight.
    QList<ExpenseCard*> cards() const;
    LazyRowList* list() const { return list_; }
    QList<PillChip*> periodChips() const { return periodChips_; }
    QList<QPushButton*> categoryChips() const;
    QString totalText() const;
    QString countText() const;
    bool isTwoPanes() const { return twoPanes_; }
    int listColumns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshBody();
    void relayout();
    QString currency() const;
    void placeChipRows();

    // Held by reference and not owned, so the container has to outlive the screen.
    ProviderContainer& container_;
    ExpensePeriod period_ = ExpensePeriod::month;
    std::optional<QString> category_;
    // Empty until a business is assigned, so check it before use.
    std::optional<BusinessEntity> business_;
    ListFeed<ExpensesForBusinessFamily> expenses_{expensesForBusinessProvider};
    // Rows are told apart by expense id alone: an expense whose amount or note was edited still
    // has the same key, and two rows must not share one.
    RowsModel<ExpenseEntity> rows_{[](const ExpenseEntity& e) { return e.id; }};
    bool twoPanes_ = false;
    int columns_ = 1;
    bool laidOut_ = false;

    // The widget pointers from here on have no initial value, so each must be assigned before any
    // method that reads it can run, resizeEvent() included.
    QWidget* content_;
    QHBoxLayout* panes_;
    QScrollArea* sideScroll_;
    QVBoxLayout* sideColumn_;
    QScrollArea* mainScroll_;
    QVBoxLayout* mainColumn_;
    QFrame* filterCard_;
    QLabel* filterTitle_;
    QToolButton* refresh_;
    QVBoxLayout* filterColumn_;
    QWidget* periodHost_;
    bool hasCategories_ = false;
    QScrollArea* periodStrip_;
    FlowLayout* periodFlow_;
    QScrollArea* categoryStrip_;
    QWidget* categoryHost_;
    FlowLayout* categoryFlow_;
    QList<PillChip*> periodChips_;
    QList<QPushButton*> categoryButtons_;
    QFrame* totalCard_;
    QLabel* totalCaption_;
    QLabel* total_;
    QLabel* count_;
    LazyRowList* list_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
};

// Returns the page as a plain QWidget, so a caller can place it without depending on the screen's
// type. By Qt's rule a parent deletes it; with a null parent that duty stays with the caller.
QWidget* createExpensesListScreen(ProviderContainer& container, QWidget* parent);
