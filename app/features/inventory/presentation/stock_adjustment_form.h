#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/state/async_value.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"
#include "features/staff/domain/entities/staff_entity.h"

class StockAdjustmentRepository;

// The state and rules of the stock adjustment form, apart from its widgets: the products on
// offer, the selection in the order it was made, the direction and reason, each quantity as
// typed, and the check and write of a submission. The view shows it and hands it what the
// person types; it decides nothing itself.
class StockAdjustmentForm : public QObject {
    Q_OBJECT

public:
    // Why a submission was refused before anything was written.
    enum class Refusal { noProduct, noReason, invalidQuantity };
    Q_ENUM(Refusal)

    StockAdjustmentForm(QString businessId, std::shared_ptr<StockAdjustmentRepository> adjustments,
                        QObject* parent = nullptr);

    // Only admins and managers adjust stock; nobody signed in may not either.
    static bool mayAdjustStock(const std::optional<StaffEntity>& staff);

    const QString& businessId() const { return businessId_; }

    // The business's products as the live list has them. A selected product that stops being
    // offered (made a service or untracked, here or on another device) leaves the selection
    // with its quantity: the rest can still be submitted.
    void setProducts(AsyncValue<ProductList> products);
    const AsyncValue<ProductList>& products() const { return products_; }
    // The stock-tracked goods, in name order.
    std::vector<ProductEntity> offered() const;
    // The product's name, or the id when the list does not hold it.
    QString productName(const QString& id) const;

    bool isAdding() const { return adding_; }
    // A reason of the other direction is dropped.
    void setAdding(bool adding);
    // The codes a person may choose for the direction; the system's own are not among them.
    QStringList reasonOptions() const;
    const std::optional<QString>& reason() const { return reason_; }
    void setReason(std::optional<QString> code);

    // In selection order.
    const QStringList& selectedIds() const { return selected_; }
    void select(const QString& productId, bool selected);
    // The ticks of the picker: products left out lose their quantity, the others keep it.
    void setSelection(const QStringList& productIds);
    void clearSelection();
    QString quantity(const QString& productId) const { return quantities_.value(productId); }
    void setQuantity(const QString& productId, const QString& text);
    const QString& note() const { return note_; }
    void setNote(const QString& note);

    bool isBusy() const { return busy_; }
    bool canSubmit() const { return !busy_ && !offered().empty(); }

    // Checks the whole form (emits refused() and writes nothing on a fault), then writes every
    // line in one database job as `userId`. Ends with applied() or failed().
    void submit(std::optional<QString> userId);

signals:
    // Anything the view shows changed: products, selection, direction, reason or busy.
    void changed();
    void refused(StockAdjustmentForm::Refusal refusal);
    // Every line was written; the selection and the note are cleared.
    void applied();
    // A write failed. What was written stays written: those products (named in
    // `writtenNames`, in selection order) left the selection, so a second press never applies
    // their change twice.
    void failed(const QStringList& writtenNames, std::exception_ptr error);

private:
    Task<void> write(std::vector<std::pair<QString, int64_t>> lines, QString reason,
                     std::optional<QString> note, std::optional<QString> userId);
    void drop(const QString& productId);
    void setBusy(bool busy);

    QString businessId_;
    std::shared_ptr<StockAdjustmentRepository> adjustments_;
    AsyncValue<ProductList> products_ = AsyncValue<ProductList>::loading();
    QStringList selected_;
    QHash<QString, QString> quantities_;
    bool adding_ = true;
    std::optional<QString> reason_;
    QString note_;
    bool busy_ = false;
};
