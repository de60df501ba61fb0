#pragma once

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"
#include "features/staff/domain/entities/staff_entity.h"

// Who may do what on one sale, by the role signed in.
namespace sale_detail_access {
// A waiter opens only the sales they made; everyone else every sale of the business.
bool opens(const std::optional<StaffEntity>& me, const SaleEntity& sale);
// Admins and managers refund a closed sale and edit the lines of an open order.
bool refunds(const std::optional<StaffEntity>& me, const SaleEntity& sale);
bool editsLines(const std::optional<StaffEntity>& me, const SaleEntity& sale);
// Anyone but the kitchen adds items to an open order.
bool addsItems(const std::optional<StaffEntity>& me, const SaleEntity& sale);
}  // namespace sale_detail_access

// The state of the sale detail without its widgets: the last load (the sale, its lines,
// payments and names), loading and error, the writes in progress and the rules that say which
// actions the screen offers. Writes reload the sale once they succeed; their futures carry
// the failure for the screen to report.
class SaleDetailPresenter : public QObject {
    Q_OBJECT

public:
    // What is in progress; each keeps its own button busy.
    struct Busy {
        bool refunding = false;
        bool paying = false;
        bool editing = false;
        bool printing = false;
        bool devicePrinting = false;
        bool sharing = false;
    };

    // Starts the first load from the event loop, so a view can bind first.
    SaleDetailPresenter(ProviderContainer& container, QString saleId, QObject* parent = nullptr);

    // Loads the sale again; an earlier load still running is dropped.
    QFuture<void> load();

    const QString& saleId() const { return saleId_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorText() const { return error_; }
    const std::optional<SaleEntity>& sale() const { return sale_; }
    const std::vector<SaleItemEntity>& items() const { return items_; }
    const std::vector<SalePaymentSplitEntity>& payments() const { return payments_; }
    // Another till's settling of the balance that this one did not keep.
    const std::vector<SetAsidePaymentEntity>& setAsidePayments() const { return setAside_; }
    const QStringList& methodNames() const { return methodNames_; }
    const std::optional<BusinessEntity>& business() const { return business_; }
    const std::optional<QString>& cashierName() const { return cashierName_; }
    // The product's name, or its id in the product label when it is gone.
    QString nameOf(const QString& productId) const;
    bool isOpenOrder() const;

    std::optional<StaffEntity> me() const;
    bool refundAllowed() const;
    bool lineEditsAllowed() const;
    bool addingAllowed() const;
    bool balanceShown() const;
    bool balancePaymentAllowed() const;

    const Busy& busy() const { return busy_; }
    // Marks a receipt action (print, device print, share) as running or done.
    void setBusy(bool Busy::*flag, bool value);

    // The writes; each fails its future with the repository's error, and answers a cancelled
    // future when the rules do not allow it now.
    QFuture<void> refund();
    QFuture<void> payBalance(std::vector<SalePaymentSplitInput> lines);
    QFuture<void> setItemQuantity(const SaleItemEntity& item, int64_t quantity);
    QFuture<void> removeItem(const SaleItemEntity& item);

signals:
    // Loading, error or a new load arrived.
    void stateChanged();
    // A write or a receipt action started or ended.
    void busyChanged();

private:
    Task<void> runLoad(int generation);
    Task<void> write(bool Busy::*flag, QFuture<void> done);
    void fail(int generation, const QString& text);

    ProviderContainer& container_;
    QString saleId_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<SaleEntity> sale_;
    std::vector<SaleItemEntity> items_;
    std::vector<SalePaymentSplitEntity> payments_;
    std::vector<SetAsidePaymentEntity> setAside_;
    std::map<QString, QString> productNames_;
    std::optional<BusinessEntity> business_;
    std::optional<QString> cashierName_;
    QStringList methodNames_;
    Busy busy_;
    int loadGeneration_ = 0;
};
