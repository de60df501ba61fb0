/*
 * Loads one sale with its lines, payments and names, and runs the writes that change it. A load
 * reads the sale first, then starts the dependent reads together and publishes all results in one
 * step with stateChanged. Loads carry a generation number, so an answer from an older one is
 * dropped. A write checks its rule, calls the repository, keeps a busy flag up meanwhile and then
 * loads again, so the members change through a load and not by hand.
 */
#include "features/sales/presentation/history/sale_detail_presenter.h"

#include "core/diagnostics/user_facing_error_text.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/ui_support.h"

namespace sale_detail_access {
namespace {

// With nobody signed in this is false, so a caller that got true may dereference me.
bool isManager(const std::optional<StaffEntity>& me) {
    return me && (me->role == StaffRole::admin || me->role == StaffRole::manager);
}

}  // namespace

bool opens(const std::optional<StaffEntity>& me, const SaleEntity& sale) {
    // A sale without a userId differs from every id, so a waiter cannot open it either.
    return !(me && me->role == StaffRole::waiter && sale.userId != me->id);
}

bool refunds(const std::optional<StaffEntity>& me, const SaleEntity& sale) {
    // refundedAt stops a second refund, as a refunded sale may still count as closed.
    return isManager(me) && sale.orderStatus == SaleOrderStatus::closed && !sale.refundedAt;
}

bool editsLines(const std::optional<StaffEntity>& me, const SaleEntity& sale) {
    return isManager(me) && sale.orderStatus == SaleOrderStatus::open;
}

bool addsItems(const std::optional<StaffEntity>& me, const SaleEntity& sale) {
    return me && me->role != StaffRole::kitchen && sale.orderStatus == SaleOrderStatus::open;
}

}  // namespace sale_detail_access

namespace {

// A write the rules do not allow now: a cancelled future, as nothing was written.
QFuture<void> refused() { return QFuture<void>(); }

}  // namespace

SaleDetailPresenter::SaleDetailPresenter(ProviderContainer& container, QString saleId,
                                         QObject* parent)
    : QObject(parent), container_(container), saleId_(std::move(saleId)) {
    // Queued on this object: if the presenter is destroyed before the event loop gets here, Qt
    // drops the call.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

std::optional<StaffEntity> SaleDetailPresenter::me() const {
    return container_.read(authSessionProvider);
}

QString SaleDetailPresenter::nameOf(const QString& productId) const {
    // Holds the names of the last finished load; the label covers ids that load did not contain.
    auto it = productNames_.find(productId);
    if (it != productNames_.end()) return it->second;
    return textsFor(this).productIdLabel(productId);
}

bool SaleDetailPresenter::isOpenOrder() const {
    return sale_ && sale_->orderStatus == SaleOrderStatus::open;
}

bool SaleDetailPresenter::refundAllowed() const {
    return sale_ && sale_detail_access::refunds(me(), *sale_);
}

bool SaleDetailPresenter::lineEditsAllowed() const {
    return sale_ && sale_detail_access::editsLines(me(), *sale_);
}

bool SaleDetailPresenter::addingAllowed() const {
    return sale_ && sale_detail_access::addsItems(me(), *sale_);
}

bool SaleDetailPresenter::balanceShown() const {
    // A closed sale not on credit owes something only when the closing kept, made on another
    // till, paid less than the order came to here.
    return sale_ &&
           (sale_->orderStatus == SaleOrderStatus::open || sale_->saleType == SaleType::credit ||
            !setAside_.empty()) &&
           sale_->balanceAmount > 0.005;
}

bool SaleDetailPresenter::balancePaymentAllowed() const {
    // balanceShown is true only with a sale loaded, so the dereference after it holds.
    return balanceShown() && !sale_->refundedAt;
}

void SaleDetailPresenter::setBusy(bool Busy::*flag, bool value) {
    // An unchanged flag emits nothing, which spares the screen a rebuild.
    if (busy_.*flag == value) return;
    busy_.*flag = value;
    emit busyChanged();
}

void SaleDetailPresenter::fail(int generation, const QString& text) {
    // A newer load owns the error and loading state now. The last sale stays in place on failure.
    if (generation != loadGeneration_) return;
    error_ = text;
    loading_ = false;
    emit stateChanged();
}

QFuture<void> SaleDetailPresenter::load() {
    // Raising the number first makes any load still waiting stale before this one begins. The old
    // sale is kept, so its title can stand while the new one loads.
    const int generation = ++loadGeneration_;
    loading_ = true;
    error_.reset();
    emit stateChanged();
    return runLoad(generation).future();
}

Task<void> SaleDetailPresenter::runLoad(int generation) {
    const AppLocalizations& texts = textsFor(this);
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    if (!businessId || !business) {
        fail(generation, texts.noBusinessSelected());
        co_return;
    }
    // Both texts are taken before the first await, so nothing after it needs the texts reference.
    // The label is kept with %1 in the id's place, to be filled for each missing product.
    const QString notFound = texts.saleNotFound();
    const QString productLabelFormat = texts.productIdLabel(QStringLiteral("%1"));
    try {
        auto sales = container_.read(salesRepositoryProvider);
        std::optional<SaleDetailEntity> detail =
            co_await awaitFuture(sales->getSaleDetail(saleId_), this);
        // A sale of another business, or one this role may not open, gives the same message as a
        // missing sale.
        if (!detail || detail->sale.businessId != *businessId ||
            !sale_detail_access::opens(me(), detail->sale)) {
            fail(generation, notFound);
            co_return;
        }
        // Every read starts at once; the answers are taken in turn.
        auto products = container_.read(productRepositoryProvider);
        std::vector<std::pair<QString, QFuture<std::optional<ProductEntity>>>> productReads;
        for (const SaleItemEntity& item : detail->items) {
            productReads.emplace_back(item.productId, products->getById(item.productId));
        }
        QFuture<std::optional<StaffEntity>> cashierRead =
            detail->sale.userId
                ? container_.read(staffRepositoryProvider)->getById(*detail->sale.userId)
                : QtFuture::makeReadyFuture(std::optional<StaffEntity>());
        QFuture<std::vector<PaymentMethodEntity>> methodsRead =
            container_.read(paymentMethodRepositoryProvider)->listActiveForBusiness(*businessId);
        std::map<QString, QString> names;
        // Lines with the same product read it twice, and the map keeps one name for it.
        for (auto& [productId, read] : productReads) {
            const std::optional<ProductEntity> product = co_await awaitFuture(read, this);
            names[productId] = product ? product->name : productLabelFormat.arg(productId);
        }
        const std::optional<StaffEntity> cashier = co_await awaitFuture(cashierRead, this);
        const std::vector<PaymentMethodEntity> methods = co_await awaitFuture(methodsRead, this);
        // Checked after the last await: from here to the signal nothing suspends, so listeners see
        // one load's data and never a mix of two.
        if (generation != loadGeneration_) co_return;
        sale_ = detail->sale;
        items_ = std::move(detail->items);
        payments_ = std::move(detail->payments);
        setAside_ = std::move(detail->setAsidePayments);
        productNames_ = std::move(names);
        business_ = business;
        cashierName_ = cashier ? std::optional<QString>(cashier->displayName) : std::nullopt;
        methodNames_.clear();
        for (const PaymentMethodEntity& method : methods) methodNames_.append(method.name);
        loading_ = false;
        emit stateChanged();
    } catch (...) {
        fail(generation, userFacingErrorText(std::current_exception()));
    }
}

Task<void> SaleDetailPresenter::write(bool Busy::*flag, QFuture<void> done) {
    setBusy(flag, true);
    try {
        co_await awaitFuture(done, this);
    } catch (...) {
        // The screen gets its button back at once and nothing is reloaded; the rethrow puts the
        // error into the future the caller holds.
        setBusy(flag, false);
        throw;
    }
    // Cleared without busyChanged, because load emits stateChanged right after. That load is not
    // awaited, so the write's future does not wait for it.
    busy_.*flag = false;
    load();
}

QFuture<void> SaleDetailPresenter::refund() {
    const auto member = me();
    if (!refundAllowed() || !business_ || busy_.refunding) return refused();
    // refundAllowed passed, so a manager or admin is signed in and member holds a value. The same
    // goes for setItemQuantity.
    QFuture<void> done =
        container_.read(salesRepositoryProvider)->refundSale(business_->id, saleId_, member->id);
    return write(&Busy::refunding, done).future();
}

QFuture<void> SaleDetailPresenter::payBalance(std::vector<SalePaymentSplitInput> lines) {
    if (!sale_ || !business_ || busy_.paying) return refused();
    auto repo = container_.read(salesRepositoryProvider);
    // Paying an open order closes it; for any other sale the payment goes against the balance
    // left.
    QFuture<void> done = isOpenOrder() ? repo->closeOpenOrder(business_->id, lines, saleId_)
                                       : repo->clearBalance(business_->id, lines, saleId_);
    return write(&Busy::paying, done).future();
}

QFuture<void> SaleDetailPresenter::setItemQuantity(const SaleItemEntity& item, int64_t quantity) {
    const auto member = me();
    if (!lineEditsAllowed() || !business_) return refused();
    QFuture<void> done =
        container_.read(salesRepositoryProvider)
            ->updateOpenOrderItemQuantity(business_->id, item.id, quantity, saleId_, member->id);
    // Shares the editing flag with removeItem; while it is up the screen leaves out the edit
    // buttons.
    return write(&Busy::editing, done).future();
}

QFuture<void> SaleDetailPresenter::removeItem(const SaleItemEntity& item) {
    const auto member = me();
    if (!sale_ || !business_ || !member) return refused();
    QFuture<void> done = container_.read(salesRepositoryProvider)
                             ->removeOpenOrderItem(business_->id, item.id, saleId_, member->id);
    return write(&Busy::editing, done).future();
}
