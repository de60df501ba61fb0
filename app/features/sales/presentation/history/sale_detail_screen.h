#pragma once

#include <QFuture>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/presentation/history/sale_detail_screens.h"

class AppErrorHost;
class BusyButton;
class ManagementPage;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
struct ReceiptData;

// One stored sale in full: its state, figures, lines, payments, balance and the actions on
// it (print, share, refund, pay the balance, edit an open order). Reads and writes through
// the repositories; everything shown comes from the last load.
class SaleDetailScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTwoColumns = 900;

    SaleDetailScreen(ProviderContainer& container, QString saleId, QWidget* parent = nullptr,
                     SaleDetailScreens screens = {});

    void load();
    void confirmRefund();
    void confirmClearBalance();
    void editItemGroup(int groupIndex);
    void editItem(const SaleItemEntity& item);
    void confirmRemoveItem(const SaleItemEntity& item, const QString& name);
    void addItems();
    void printSelected();
    void printDevice();
    void sharePdf();

    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorText() const { return error_; }
    const std::optional<SaleEntity>& sale() const { return sale_; }
    const std::vector<SaleItemEntity>& items() const { return items_; }
    const std::vector<SalePaymentSplitEntity>& payments() const { return payments_; }
    const QStringList& methodNames() const { return methodNames_; }
    ManagementPage* page() const { return page_; }
    bool isTwoColumns() const { return twoColumns_; }
    // None when the sale or the business is not loaded.
    std::optional<ReceiptData> receiptData() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Busy {
        bool refunding = false;
        bool paying = false;
        bool editing = false;
        bool printing = false;
        bool devicePrinting = false;
        bool sharing = false;
    };
    void showState();
    void buildContent();
    QString nameOf(const QString& productId) const;
    bool refundAllowed() const;
    bool lineEditsAllowed() const;
    bool addingAllowed() const;
    bool balanceShown() const;
    bool balancePaymentAllowed() const;
    void runReceiptAction(bool* flag, std::function<QFuture<void>(const ReceiptData&)> op);

    ProviderContainer& container_;
    QString saleId_;
    SaleDetailScreens screens_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<SaleEntity> sale_;
    std::vector<SaleItemEntity> items_;
    std::vector<SalePaymentSplitEntity> payments_;
    std::map<QString, QString> productNames_;
    std::optional<BusinessEntity> business_;
    std::optional<QString> cashierName_;
    QStringList methodNames_;
    Busy busy_;
    int loadGeneration_ = 0;
    bool twoColumns_ = false;

    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* loadingView_;
    AppErrorHost* errorHost_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
};

// Opens the detail of `saleId` as a page over the window of `from`.
void openSaleDetail(QWidget* from, ProviderContainer& container, const QString& saleId,
                    SaleDetailScreens screens = {}, std::function<void()> onClosed = {});
