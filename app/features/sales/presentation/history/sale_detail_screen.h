#pragma once

#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/state/provider_container.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/presentation/history/sale_detail_presenter.h"
#include "features/sales/presentation/history/sale_detail_screens.h"

class AppErrorHost;
class AppLocalizations;
struct AppTheme;
class BusyButton;
class ManagementPage;
class QFrame;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class SaleItemGroup;
struct ReceiptData;

// One stored sale in full: its state, figures, lines, payments, balance and the actions on
// it (print, share, refund, pay the balance, edit an open order). Its state and rules are the
// presenter's; the screen shows the last load and asks before each change.
class SaleDetailScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTwoColumns = 900;

    SaleDetailScreen(ProviderContainer& container, QString saleId, QWidget* parent = nullptr,
                     SaleDetailScreens screens = {});

    SaleDetailPresenter* presenter() const { return presenter_; }
    bool isLoading() const { return presenter_->isLoading(); }
    const std::optional<SaleEntity>& sale() const { return presenter_->sale(); }

    void confirmRefund();
    void confirmClearBalance();
    void editItemGroup(int groupIndex);
    void editItem(const SaleItemEntity& item);
    void confirmRemoveItem(const SaleItemEntity& item, const QString& name);
    void addItems();
    void printSelected();
    void printDevice();
    void sharePdf();

    ManagementPage* page() const { return page_; }
    QToolButton* refreshButton() const { return refreshButton_; }
    bool isTwoColumns() const { return twoColumns_; }
    // None when the sale or the business is not loaded.
    std::optional<ReceiptData> receiptData() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void buildContent();
    QFrame* buildHero(const AppTheme& theme, QWidget* content) const;
    void addLineItems(QVBoxLayout* column, const AppTheme& theme, QWidget* content);
    QWidget* buildLineTile(const AppTheme& theme, const SaleItemGroup& group, int index,
                           QWidget* content);
    void addPaymentSplits(QVBoxLayout* column, const AppTheme& theme, QWidget* content) const;
    void addSetAsidePayments(QVBoxLayout* column, const AppTheme& theme, QWidget* content) const;
    void addBalancePanel(QVBoxLayout* column, const AppTheme& theme, QWidget* content) const;
    void addSummary(QVBoxLayout* column, const AppTheme& theme, QWidget* content) const;
    // The print and share card, then the refund card and the balance card when allowed.
    void addActions(QVBoxLayout* column, const AppTheme& theme, QWidget* content);
    void addRefundCard(QVBoxLayout* column, const AppTheme& theme, QWidget* content);
    void addBalanceCard(QVBoxLayout* column, const AppTheme& theme, QWidget* content);
    void reportWrite(QFuture<void> write, std::function<QString(const AppLocalizations&)> done,
                     std::function<QString(const AppLocalizations&, const QString&)> failed);
    void runReceiptAction(bool SaleDetailPresenter::Busy::*flag,
                          std::function<QFuture<void>(const ReceiptData&)> op);

    ProviderContainer& container_;
    SaleDetailScreens screens_;
    SaleDetailPresenter* presenter_;
    bool twoColumns_ = false;

    ManagementPage* page_;
    QToolButton* refreshButton_;
    QStackedWidget* body_;
    QWidget* loadingView_;
    AppErrorHost* errorHost_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
};

// Opens the detail of `saleId` as a page over the window of `from`.
void openSaleDetail(QWidget* from, ProviderContainer& container, const QString& saleId,
                    SaleDetailScreens screens = {}, std::function<void()> onClosed = {});
