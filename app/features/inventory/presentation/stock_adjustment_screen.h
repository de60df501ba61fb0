#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "ui/theme/app_theme.h"

class AppErrorHost;
class BusyButton;
class ManagementPage;
class ProductPickerSheet;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class LookBlend;
class StockAdjustmentForm;
class StockSectionLabel;

// Builds the stock adjustment history a screen pushes (the shell's, with its account menu).
using StockHistoryScreenFactory = std::function<QWidget*(ProviderContainer&, QWidget*)>;

// One selected product: its name, current stock, the quantity field and a remove button.
class SelectedProductRow : public QFrame {
    Q_OBJECT

public:
    SelectedProductRow(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const ProductEntity& product, bool adding);
    using QFrame::show;
    QLineEdit* quantityField() const { return quantity_; }
    QString productName() const;
    QString stockText() const;

signals:
    void removeRequested();

private:
    AppTheme theme_;
    QFrame* stripe_;
    QLabel* name_;
    QLabel* stock_;
    QLineEdit* quantity_;
};

// The form that adds stock to, or removes it from, several products of one business with one
// reason and note: the view of a StockAdjustmentForm, which holds its state and rules.
class NewStockAdjustmentPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWide = 900;
    static constexpr int kDirectionMilliseconds = 180;

    NewStockAdjustmentPage(ProviderContainer& container, QString businessId,
                           std::optional<QString> preselected, QWidget* parent = nullptr,
                           StockHistoryScreenFactory historyScreen = {});

    StockAdjustmentForm* form() const { return state_; }
    bool isAdding() const;
    void setAdding(bool adding);
    QStringList reasonOptions() const;
    const std::optional<QString>& reason() const;
    void setReason(std::optional<QString> code);
    // In selection order.
    const QStringList& selectedIds() const;
    void selectProduct(const QString& productId, bool selected);
    void removeSelectedProduct(const QString& productId);
    void clearSelectedProducts();
    // The quantity field of a selected product (created on first use); null when not selected.
    QLineEdit* quantityField(const QString& productId);
    // The rows shown, in name order.
    QList<SelectedProductRow*> shownRows() const;
    ProductPickerSheet* openProductPicker();
    void submit();
    bool isBusy() const;
    bool isWide() const { return wide_; }

    QPushButton* productButton() const { return productButton_; }
    QPushButton* clearButton() const { return clear_; }
    BusyButton* submitButton() const { return submit_; }
    QComboBox* reasonBox() const { return reasonBox_; }
    QPlainTextEdit* noteField() const { return note_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* selectionList() const { return selectionList_; }
    QPushButton* directionButton(bool adding) const { return adding ? addOption_ : removeOption_; }
    // "loading", "error" or "form".
    QString mode() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refresh();
    void refreshForm();
    void refreshSelectionCard();
    void relayout();
    void showFailure(const QStringList& writtenNames, std::exception_ptr error);
    void buildSelectionCard(const AppTheme& theme);
    void buildFormCard(const AppTheme& theme, StockHistoryScreenFactory historyScreen);
    void buildFormHeader(const AppTheme& theme, QFrame* card, QVBoxLayout* column,
                         StockHistoryScreenFactory historyScreen);
    void buildDirectionChoice(const AppTheme& theme, QFrame* card, QVBoxLayout* column);
    void buildProductChoice(const AppTheme& theme, QFrame* card, QVBoxLayout* column);
    void buildReasonAndNote(const AppTheme& theme, QFrame* card, QVBoxLayout* column);

    ProviderContainer& container_;
    StockAdjustmentForm* state_;
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();
    QHash<QString, SelectedProductRow*> rows_;
    bool wide_ = false;
    bool filling_ = false;
    QPointer<ProductPickerSheet> picker_;

    QStackedWidget* modes_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* form_;
    QHBoxLayout* panes_;
    QFrame* selectionCard_;
    QLabel* selectionTitle_;
    QLabel* selectionCount_;
    QLabel* selectionBadge_;
    QLineEdit* search_;
    QListWidget* selectionList_;
    QLabel* noMatch_;
    QScrollArea* formScroll_;
    void refreshDirectionLook(bool adding);
    QLabel* heading_;
    QLabel* description_;
    QPushButton* historyButton_;
    StockSectionLabel* directionCaption_;
    QPushButton* addOption_;
    QPushButton* removeOption_;
    // Per direction option (add, remove): how chosen it looks.
    LookBlend* directionLooks_[2] = {};
    StockSectionLabel* productCaption_;
    QPushButton* productButton_;
    QPushButton* clear_;
    QWidget* placeholder_;
    QLabel* placeholderText_;
    QVBoxLayout* rowsColumn_;
    StockSectionLabel* reasonCaption_;
    QComboBox* reasonBox_;
    StockSectionLabel* noteCaption_;
    QPlainTextEdit* note_;
    BusyButton* submit_;

    ProviderSubscription productsSubscription_;
};

// The stock adjustment screen: its app bar, and the form for admins and managers of the
// current business.
class StockAdjustmentScreen : public QWidget {
    Q_OBJECT

public:
    StockAdjustmentScreen(ProviderContainer& container, std::optional<QString> productId,
                          QWidget* parent = nullptr, StockHistoryScreenFactory historyScreen = {});

    ManagementPage* page() const { return page_; }
    // Null while the form is not shown.
    NewStockAdjustmentPage* adjustmentPage() const { return form_; }
    // "noBusiness", "restricted" or "form".
    QString mode() const;

private:
    void refresh();

    ProviderContainer& container_;
    std::optional<QString> preselected_;
    StockHistoryScreenFactory historyScreen_;
    std::optional<QString> businessId_;
    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* noBusiness_;
    QLabel* noBusinessTitle_;
    QLabel* noBusinessText_;
    QWidget* restricted_;
    QLabel* restrictedTitle_;
    QLabel* restrictedText_;
    NewStockAdjustmentPage* form_ = nullptr;

    ProviderSubscription authSubscription_;
    ProviderSubscription businessIdSubscription_;
};

// `productId`, when given, starts the selection with that product (the products list's
// "Restock"). "View adjustment history" pushes what `historyScreen` builds, the plain history
// screen when it is empty.
QWidget* createStockAdjustmentScreen(ProviderContainer& container, QWidget* parent,
                                     std::optional<QString> productId = std::nullopt,
                                     StockHistoryScreenFactory historyScreen = {});
