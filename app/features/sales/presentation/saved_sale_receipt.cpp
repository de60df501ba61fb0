#include "features/sales/presentation/saved_sale_receipt.h"

#include <QFutureWatcher>
#include <QMap>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <memory>

#include "core/config/app_config.h"
#include "core/errors/app_exception.h"
#include "core/printing/print_orchestration.h"
#include "core/utils/receipt_formatter.h"
#include "features/sales/domain/entities/receipt_data.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "l10n/app_localizations.h"

namespace {

// Runs `next` with the finished future on the main thread; an exception it throws ends
// the whole chain through `fail`.
template <class T>
void then(QFuture<T> future, std::function<void(QFuture<T>)> next,
          std::function<void(std::exception_ptr)> fail) {
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, next, fail] {
        watcher->deleteLater();
        try {
            next(watcher->future());
        } catch (...) {
            fail(std::current_exception());
        }
    });
    watcher->setFuture(future);
}

// Cash, card and credit shown in the user's language; any other stored name as it is.
QString localizedPaymentName(const QString& stored, const AppLocalizations& t) {
    const QString key = stored.trimmed().toLower();
    if (key == QLatin1String("cash")) return t.cash();
    if (key == QLatin1String("card")) return t.card();
    if (key == QLatin1String("credit")) return t.credit();
    return stored;
}

struct Group {
    QString productId;
    double price = 0;
    int quantity = 0;
    double total = 0;
};

// Items of one product at one unit price become one line, in order of first appearance.
QList<Group> groupItems(const QList<SavedSaleItem>& items) {
    QList<Group> groups;
    for (const SavedSaleItem& item : items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.productId == item.productId && g.price == item.price;
        });
        if (it == groups.end()) {
            groups.append({item.productId, item.price, item.quantity, item.total});
        } else {
            it->quantity += item.quantity;
            it->total += item.total;
        }
    }
    return groups;
}

struct Load {
    BusinessEntity business;
    QPointer<QWidget> view;
    SavedSaleSource* source;
    QString saleId;
    const AppLocalizations* texts;
    SavedSaleRecord sale;
    QList<SavedSaleItem> items;
    QList<SavedSalePayment> splits;
    QStringList productIds;
    QMap<QString, QString> names;
    std::optional<QString> cashier;
    std::shared_ptr<QPromise<void>> promise;

    void fail(std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    }
    auto failer(std::shared_ptr<Load> self) {
        return [self](std::exception_ptr e) { self->fail(e); };
    }
    QString fallbackName(const QString& id) const { return texts->productIdLabel(id); }

    static void start(std::shared_ptr<Load> self) {
        then<std::optional<SavedSaleRecord>>(
            self->source->getSaleById(self->saleId),
            [self](QFuture<std::optional<SavedSaleRecord>> f) {
                const std::optional<SavedSaleRecord> sale = f.result();
                if (!sale || sale->businessId != self->business.id)
                    throw StateError(self->texts->saleNotFound());
                self->sale = *sale;
                readItems(self);
            },
            self->failer(self));
    }

    static void readItems(std::shared_ptr<Load> self) {
        then<QList<SavedSaleItem>>(
            self->source->getItemsForSale(self->saleId),
            [self](QFuture<QList<SavedSaleItem>> f) {
                self->items = f.result();
                then<QList<SavedSalePayment>>(
                    self->source->getPaymentSplitsForSale(self->saleId),
                    [self](QFuture<QList<SavedSalePayment>> p) {
                        self->splits = p.result();
                        for (const SavedSaleItem& i : self->items)
                            if (!self->productIds.contains(i.productId))
                                self->productIds << i.productId;
                        readProduct(self, 0);
                    },
                    self->failer(self));
            },
            self->failer(self));
    }

    // One product after the other, never in parallel.
    static void readProduct(std::shared_ptr<Load> self, int index) {
        if (index >= self->productIds.size()) return readCashier(self);
        const QString id = self->productIds[index];
        then<std::optional<QString>>(
            self->source->getProductName(id),
            [self, id, index](QFuture<std::optional<QString>> f) {
                const std::optional<QString> name = f.result();
                self->names.insert(id, name ? *name : self->fallbackName(id));
                readProduct(self, index + 1);
            },
            self->failer(self));
    }

    static void readCashier(std::shared_ptr<Load> self) {
        if (!self->sale.userId) return show(self);
        then<std::optional<QString>>(
            self->source->getActiveStaffDisplayName(*self->sale.userId),
            [self](QFuture<std::optional<QString>> f) {
                self->cashier = f.result();
                show(self);
            },
            self->failer(self));
    }

    static void show(std::shared_ptr<Load> self) {
        const AppLocalizations& t = *self->texts;
        QList<ReceiptLine> lines;
        for (const Group& g : groupItems(self->items))
            lines.append({self->names.value(g.productId, self->fallbackName(g.productId)),
                          g.quantity, g.price, g.total});
        std::optional<QList<ReceiptPaymentLine>> payments;
        if (!self->splits.isEmpty()) {
            payments.emplace();
            for (const SavedSalePayment& p : self->splits)
                payments->append({localizedPaymentName(p.methodName, t), p.amount});
        }
        const SavedSaleRecord& s = self->sale;
        const ReceiptData receipt = ReceiptFormatter::fromSale(
            self->business, s.saleNumber, s.createdAt,
            ReceiptFormatter::localizedLabels(t, AppConfig::current()), lines, payments,
            localizedPaymentName(s.paymentMethod, t), self->cashier, s.paidAmount, s.balanceAmount,
            s.discountAmount, s.serviceChargeAmount, s.taxAmount, s.refundedAt);
        if (!self->view) {
            self->promise->finish();
            return;
        }
        then<void>(
            showSaleReceiptSheet(self->view, receipt, s.saleNumber),
            [self](QFuture<void>) { self->promise->finish(); }, self->failer(self));
    }
};

}  // namespace

QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   SavedSaleSource& source, const QString& saleId) {
    auto load = std::make_shared<Load>();
    load->business = business;
    load->view = context;
    load->source = &source;
    load->saleId = saleId;
    load->texts = &receiptTexts(context);
    load->promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = load->promise->future();
    load->promise->start();
    Load::start(load);
    return future;
}
