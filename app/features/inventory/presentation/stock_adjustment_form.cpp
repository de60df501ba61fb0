/*
 * Holds the selection, quantities, direction and reason of a stock adjustment, and turns them into
 * signed lines for one write. submit() checks the whole form and sets busy, then write() waits for
 * the repository and ends in applied() or failed(). selected_ gives the order of the lines, and
 * quantities_ holds text only for ids in it, a rule that the selection methods and setQuantity()
 * keep between them. busy_ bars a second submission until the first is finished.
 */
#include "features/inventory/presentation/stock_adjustment_form.h"

#include <QSet>
#include <algorithm>

#include "core/async/future_of.h"
#include "features/inventory/domain/repositories/stock_adjustment_repository.h"
#include "features/inventory/domain/stock_adjustment_reasons.h"

StockAdjustmentForm::StockAdjustmentForm(QString businessId,
                                         std::shared_ptr<StockAdjustmentRepository> adjustments,
                                         QObject* parent)
    : QObject(parent), businessId_(std::move(businessId)), adjustments_(std::move(adjustments)) {}

bool StockAdjustmentForm::mayAdjustStock(const std::optional<StaffEntity>& staff) {
    return staff && (staff->role == StaffRole::admin || staff->role == StaffRole::manager);
}

void StockAdjustmentForm::setProducts(AsyncValue<ProductList> products) {
    products_ = std::move(products);
    // A list without a value says nothing about what is offered, so the selection is left alone
    // then.
    if (products_.hasValue()) {
        QSet<QString> offeredIds;
        for (const ProductEntity& p : offered()) offeredIds.insert(p.id);
        // drop() changes selected_, so the loop runs over a copy.
        for (const QString& id : QStringList(selected_))
            if (!offeredIds.contains(id)) drop(id);
    }
    emit changed();
}

std::vector<ProductEntity> StockAdjustmentForm::offered() const {
    std::vector<ProductEntity> out;
    if (!products_.hasValue()) return out;
    for (const ProductEntity& p : products_.value())
        if (p.tracksStock && !p.isService) out.push_back(p);
    // Case counts: Zinc comes before apple. Products with equal names stay in the order of the
    // list.
    std::stable_sort(out.begin(), out.end(), [](const ProductEntity& a, const ProductEntity& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

QString StockAdjustmentForm::productName(const QString& id) const {
    if (products_.hasValue())
        for (const ProductEntity& p : products_.value())
            if (p.id == id) return p.name;
    return id;
}

void StockAdjustmentForm::setAdding(bool adding) {
    adding_ = adding;
    // A reason that is valid for both directions survives the switch.
    if (reason_ && !reasonOptions().contains(*reason_)) reason_.reset();
    emit changed();
}

QStringList StockAdjustmentForm::reasonOptions() const {
    QStringList codes =
        adding_ ? StockAdjustmentReasons::stockInCodes() : StockAdjustmentReasons::stockOutCodes();
    codes.removeAll(QStringLiteral("initial_stock"));
    codes.removeAll(QStringLiteral("pos_sale"));
    return codes;
}

void StockAdjustmentForm::setReason(std::optional<QString> code) {
    reason_ = std::move(code);
    emit changed();
}

void StockAdjustmentForm::select(const QString& productId, bool selected) {
    if (selected && !selected_.contains(productId)) selected_.append(productId);
    if (!selected) drop(productId);
    emit changed();
}

void StockAdjustmentForm::setSelection(const QStringList& productIds) {
    for (const QString& id : QStringList(selected_))
        if (!productIds.contains(id)) drop(id);
    // The new order replaces the old one; drop() has already removed the quantities of the ids
    // left out.
    selected_ = productIds;
    emit changed();
}

void StockAdjustmentForm::clearSelection() {
    selected_.clear();
    quantities_.clear();
    emit changed();
}

void StockAdjustmentForm::setQuantity(const QString& productId, const QString& text) {
    if (selected_.contains(productId)) quantities_.insert(productId, text);
}

void StockAdjustmentForm::setNote(const QString& note) { note_ = note; }

void StockAdjustmentForm::drop(const QString& productId) {
    selected_.removeAll(productId);
    quantities_.remove(productId);
}

void StockAdjustmentForm::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

void StockAdjustmentForm::submit(std::optional<QString> userId) {
    if (busy_) return;
    if (selected_.isEmpty()) return emit refused(Refusal::noProduct);
    if (!reason_ || !reasonOptions().contains(*reason_)) return emit refused(Refusal::noReason);
    // Every quantity is checked before anything is written, so a bad field never leaves the
    // products before it adjusted.
    std::vector<std::pair<QString, int64_t>> lines;
    for (const QString& id : std::as_const(selected_)) {
        bool ok = false;
        // Blank text, 2.5 and 0 are all refused. A typed 7 becomes 7 when adding and -7 when
        // removing.
        const qlonglong typed = quantity(id).trimmed().toLongLong(&ok);
        if (!ok || typed < 1) return emit refused(Refusal::invalidQuantity);
        lines.emplace_back(id, adding_ ? typed : -typed);
    }
    const QString note = note_.trimmed();
    setBusy(true);
    write(std::move(lines), *reason_, note.isEmpty() ? std::nullopt : std::optional(note),
          std::move(userId));
}

Task<void> StockAdjustmentForm::write(std::vector<std::pair<QString, int64_t>> lines,
                                      QString reason, std::optional<QString> note,
                                      std::optional<QString> userId) {
    // The arguments came by value, so they live in the coroutine's frame and the references in
    // this lambda hold across the wait.
    QFuture<StockAdjustmentsApplied> applying =
        futureOf([&] { return adjustments_->applyAll(businessId_, note, lines, reason, userId); });
    StockAdjustmentsApplied result;
    try {
        result = co_await awaitFuture(applying, this);
    } catch (...) {
        // An exception counts as a failure with nothing written, so no product leaves the
        // selection for it.
        result.count = 0;
        result.failure = std::current_exception();
    }
    if (!result.failure) {
        selected_.clear();
        quantities_.clear();
        note_.clear();
        // busy_ is set directly so that changed() goes out once, after everything is cleared;
        // applied() follows it. Direction and reason stay as they were.
        busy_ = false;
        emit changed();
        emit applied();
        co_return;
    }
    QStringList written;
    // The first lines, as many as the count says, are taken as written: with three lines and a
    // count of 2, the first two leave and the third keeps its quantity. The loop reads lines, not
    // selected_, because setProducts() may have changed the selection during the wait.
    for (int i = 0; i < result.count && i < int(lines.size()); ++i) {
        written << productName(lines[size_t(i)].first);
        drop(lines[size_t(i)].first);
    }
    busy_ = false;
    emit changed();
    emit failed(written, result.failure);
}
