#include "features/sales/presentation/saved_sale_receipt.h"

#include <QFutureWatcher>
#include <QMap>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/errors/app_exception.h"
#include "core/printing/receipt_data.h"
#include "core/providers/app_config_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/domain/entities/sale_item_group.h"
#include "features/sales/domain/receipt_formatter.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/print_orchestration.h"

namespace {

// The app's own repositories, taken from the container once, when the receipt is asked for.
class RepositorySource : public SavedSaleSource {
public:
    explicit RepositorySource(ProviderContainer& container)
        : sales_(container.read(salesRepositoryProvider)),
          products_(container.read(productRepositoryProvider)),
          staff_(container.read(staffRepositoryProvider)) {}

    QFuture<std::optional<SaleEntity>> getSaleById(const QString& id) override {
        return sales_->getSaleById(id);
    }
    QFuture<std::vector<SaleItemEntity>> getItemsForSale(const QString& id) override {
        return sales_->getItemsForSale(id);
    }
    QFuture<std::vector<SalePaymentSplitEntity>> getPaymentSplitsForSale(
        const QString& id) override {
        return sales_->getPaymentSplitsForSale(id);
    }
    QFuture<std::optional<ProductEntity>> getProductById(const QString& id) override {
        return products_->getById(id);
    }
    QFuture<std::optional<StaffEntity>> getStaffById(const QString& id) override {
        return staff_->getById(id);
    }

private:
    std::shared_ptr<SalesRepository> sales_;
    std::shared_ptr<ProductRepository> products_;
    std::shared_ptr<StaffRepository> staff_;
};

// Runs `next` with the finished future's result on the main thread; an exception, the
// future's own or one `next` throws, ends the whole chain through `fail`.
template <class T, class Next>
void then(QFuture<T> future, Next next, std::function<void(std::exception_ptr)> fail) {
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, next, fail] {
        watcher->deleteLater();
        try {
            if constexpr (std::is_void_v<T>) {
                watcher->future().waitForFinished();
                next();
            } else {
                next(watcher->future().result());
            }
        } catch (...) {
            fail(std::current_exception());
        }
    });
    watcher->setFuture(future);
}

// One rebuild of a receipt; every step holds it, and with it the source, until the chain
// ends. The promise finishes at the end of the chain, whichever way it ends.
struct Load {
    BusinessEntity business;
    QPointer<QWidget> view;
    std::shared_ptr<SavedSaleSource> source;
    QString saleId;
    const AppLocalizations* texts = nullptr;
    AppConfig config;
    SaleEntity sale;
    std::vector<SaleItemEntity> items;
    std::vector<SalePaymentSplitEntity> splits;
    QStringList productIds;
    QMap<QString, QString> names;
    std::optional<QString> cashier;
    QPromise<void> promise;

    static auto failer(std::shared_ptr<Load> self) {
        return [self](std::exception_ptr e) {
            self->promise.setException(e);
            self->promise.finish();
        };
    }
    QString nameOf(const QString& productId) const {
        return names.value(productId, texts->productIdLabel(productId));
    }

    static void start(std::shared_ptr<Load> self) {
        then(
            self->source->getSaleById(self->saleId),
            [self](const std::optional<SaleEntity>& sale) {
                if (!sale || sale->businessId != self->business.id)
                    throw StateError(self->texts->saleNotFound());
                self->sale = *sale;
                readItems(self);
            },
            failer(self));
    }

    static void readItems(std::shared_ptr<Load> self) {
        then(
            self->source->getItemsForSale(self->saleId),
            [self](const std::vector<SaleItemEntity>& items) {
                self->items = items;
                then(
                    self->source->getPaymentSplitsForSale(self->saleId),
                    [self](const std::vector<SalePaymentSplitEntity>& splits) {
                        self->splits = splits;
                        for (const SaleItemEntity& i : self->items)
                            if (!self->productIds.contains(i.productId))
                                self->productIds << i.productId;
                        readProduct(self, 0);
                    },
                    failer(self));
            },
            failer(self));
    }

    // One product after the other, never in parallel.
    static void readProduct(std::shared_ptr<Load> self, int index) {
        if (index >= self->productIds.size()) return readCashier(self);
        const QString id = self->productIds[index];
        then(
            self->source->getProductById(id),
            [self, id, index](const std::optional<ProductEntity>& product) {
                if (product) self->names.insert(id, product->name);
                readProduct(self, index + 1);
            },
            failer(self));
    }

    static void readCashier(std::shared_ptr<Load> self) {
        if (!self->sale.userId) return show(self);
        then(
            self->source->getStaffById(*self->sale.userId),
            [self](const std::optional<StaffEntity>& staff) {
                if (staff && staff->isActive) self->cashier = staff->displayName;
                show(self);
            },
            failer(self));
    }

    static void show(std::shared_ptr<Load> self) {
        const AppLocalizations& t = *self->texts;
        QList<ReceiptLine> lines;
        for (const SaleItemGroup& group : groupSaleItemsForDisplay(self->items)) {
            int64_t quantity = 0;
            double total = 0;
            for (const SaleItemEntity& item : group.items()) {
                quantity += item.quantity;
                total += item.total;
            }
            lines.append(
                {self->nameOf(group.first().productId), int(quantity), group.first().price, total});
        }
        std::optional<QList<ReceiptPaymentLine>> payments;
        if (!self->splits.empty()) {
            payments.emplace();
            for (const SalePaymentSplitEntity& p : self->splits)
                payments->append({localizedPaymentMethodName(t, p.methodName), p.amount});
        }
        const SaleEntity& s = self->sale;
        const ReceiptData receipt = ReceiptFormatter::fromSale(
            self->business, s.saleNumber, s.createdAt,
            ReceiptFormatter::localizedLabels(t, self->config), lines, payments,
            localizedPaymentMethodName(t, s.paymentMethod), self->cashier, s.paidAmount,
            s.balanceAmount, s.discountAmount, s.serviceChargeAmount, s.taxAmount, s.refundedAt);
        if (!self->view) {
            self->promise.finish();
            return;
        }
        then(
            showSaleReceiptSheet(self->view, receipt, s.saleNumber),
            [self] { self->promise.finish(); }, failer(self));
    }
};

QFuture<void> load(const BusinessEntity& business, QWidget* context,
                   std::shared_ptr<SavedSaleSource> source, const QString& saleId,
                   const AppConfig& config) {
    auto load = std::make_shared<Load>();
    load->business = business;
    load->view = context;
    load->source = std::move(source);
    load->saleId = saleId;
    load->texts = &receiptTexts(context);
    load->config = config;
    QFuture<void> future = load->promise.future();
    load->promise.start();
    Load::start(load);
    return future;
}

}  // namespace

QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, const QString& saleId) {
    return load(business, context, std::make_shared<RepositorySource>(container), saleId,
                container.read(appConfigProvider));
}

QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   SavedSaleSource& source, const QString& saleId,
                                   const AppConfig& config) {
    // The caller keeps the source alive: held without ownership.
    return load(business, context, std::shared_ptr<SavedSaleSource>(&source, [](auto*) {}), saleId,
                config);
}
