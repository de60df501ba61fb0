/*
 * Supplies the building blocks of a sale. Money is compared and added in whole minor units, and a
 * stock change writes the product row and its journal entry side by side. A sale number joins the
 * code of a device, remembered through the preferences store or created on demand, with a sequence
 * counted for that device. These methods open no transaction, so a caller that needs their writes
 * to stand or fall together must hold one.
 */
#include "core/database/daos/sale_engine.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <set>

#include "core/database/device_numbering.h"
#include "core/database/schema/companions/business_devices_companion.h"
#include "core/database/schema/companions/products_companion.h"
#include "core/database/schema/companions/stock_adjustments_companion.h"
#include "core/errors/app_exception.h"
#include "core/utils/checked_int64.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

// What every sale operation shares: lines, payments, stock moves and numbering.
// The operations themselves live in sale_completion.cpp, sale_refunds.cpp and
// open_orders.cpp.

SaleEngine::SaleEngine(DbSession& session, PreferencesStore& preferences)
    : session_(session), preferences_(preferences) {}

QDateTime SaleEngine::now() const { return session_.clock().now(); }

// A service does not count even when its stock tracking flag is set.
bool SaleEngine::countsStock(const Product& product) {
    return product.tracksStock() && !product.isService();
}

// A product of another business looks the same to the caller as one that does not exist.
std::optional<Product> SaleEngine::productOfBusiness(const QString& productId,
                                                     const QString& businessId) {
    auto product = session_.selectFirstRow<Product>(
        QStringLiteral("SELECT * FROM products WHERE id = ?"), {productId});
    if (!product || product->businessId() != businessId) return std::nullopt;
    return product;
}

// Unwraps the result of checked arithmetic, where empty means overflow. The sign is not tested
// here: zero and negative values pass, and productsWithRefusedQuantity is what finds those. Money
// and stock sums use it too, so the same message can stem from them.
int64_t SaleEngine::quantityInRange(std::optional<int64_t> value) {
    if (!value) throw ArgumentError(QStringLiteral("Item quantity must be greater than zero"));
    return *value;
}

// The price becomes an integer before it is multiplied: 3 × 0.10 is 3 × 10 = 30, while the same
// product in doubles is not exactly 0.3.
int64_t SaleEngine::itemTotalMinor(int64_t quantity, double unitPrice) {
    // In minor units, as the cart adds up: 10^15 × 0.07 is 7 × 10^15, not one more.
    return quantityInRange(checkedMultiply(quantity, toMinorUnits(unitPrice)));
}

// The new stock is computed from the caller's copy of the product, not from the row, so pass one
// read after the last move. Two moves of -3 from the same copy holding 10 would leave 7, not 4.
void SaleEngine::moveStock(const Product& product, int64_t delta, const QString& reasonCode,
                           const QString& note, const std::optional<QString>& userId,
                           const QDateTime& at, const std::optional<QString>& journalId) {
    // A caller that supplies a journal id can repeat the move: an existing entry means the stock
    // was already changed, so neither write happens. The check has to come before the update.
    if (journalId &&
        session_.selectInt(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE id = ?"),
                           {*journalId}) > 0) {
        return;
    }
    ProductsCompanion::Fields stock;
    // Overflow throws before anything is written. A negative result is accepted: 2 with a delta of
    // -5 stores -3.
    stock.stockQty = quantityInRange(checkedAdd(product.stockQty(), delta));
    stock.updatedAt = at;
    session_.update(ProductsCompanion(stock), QStringLiteral("id = ?"), {product.id()});
    StockAdjustmentsCompanion::InsertFields journal;
    if (journalId) journal.id = *journalId;
    journal.note = std::optional<QString>(note);
    journal.userId = userId;
    session_.insert(StockAdjustmentsCompanion::insert({.businessId = product.businessId(),
                                                       .productId = product.id(),
                                                       .quantityDelta = delta,
                                                       .reasonCode = reasonCode,
                                                       .createdAt = at},
                                                      journal));
}

// The caller chooses the message, which is the same for a missing sale and for one of another
// business. The result is a copy, so later updates of the row do not show in it.
Sale SaleEngine::saleOfBusiness(const QString& saleId, const QString& businessId,
                                const QString& notFoundMessage) {
    auto sale =
        session_.selectFirstRow<Sale>(QStringLiteral("SELECT * FROM sales WHERE id = ?"), {saleId});
    if (!sale || sale->businessId() != businessId) throw StateError(notFoundMessage);
    return *sale;
}

// Keeps the order in which products first appear, adds up quantities and lets the last price win.
// A × 2 at 5.00, B × 1, A × 3 at 4.50 becomes A × 5 at 4.50, then B × 1.
std::vector<SaleLineDraft> SaleEngine::mergeLines(const std::vector<SaleLineDraft>& lines) {
    std::vector<SaleLineDraft> merged;
    std::map<QString, size_t> placeOf;
    for (const SaleLineDraft& line : lines) {
        // The map stores positions rather than pointers, since merged may move its elements as it
        // grows. For a product already seen, try_emplace leaves the first position alone.
        auto [it, inserted] = placeOf.try_emplace(line.productId, merged.size());
        if (inserted) {
            merged.push_back(line);
        } else {
            SaleLineDraft& earlier = merged[it->second];
            earlier = {line.productId, quantityInRange(checkedAdd(earlier.quantity, line.quantity)),
                       line.unitPrice};
        }
    }
    return merged;
}

// One line below 1 is enough to refuse its product, whatever the other lines add.
std::set<QString> SaleEngine::productsWithRefusedQuantity(const std::vector<SaleLineDraft>& lines) {
    std::set<QString> refused;
    for (const SaleLineDraft& line : lines) {
        if (line.quantity < 1) refused.insert(line.productId);
    }
    return refused;
}

int64_t SaleEngine::paymentMinorUnits(const std::vector<PaymentSplitDraft>& payments) {
    int64_t sum = 0;
    for (const PaymentSplitDraft& payment : payments) {
        if (payment.methodName.trimmed().isEmpty()) {
            throw ArgumentError(QStringLiteral("Payment method name required"));
        }
        // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would
        // otherwise get through.
        if (!std::isfinite(payment.amount) || payment.amount <= 0) {
            throw ArgumentError(QStringLiteral("Payment amounts must be greater than zero"));
        }
        // Each amount is converted before adding, so 0.10 and 0.20 make exactly 30.
        sum += toMinorUnits(payment.amount);
    }
    return sum;
}

// The match must be exact to the minor unit, so neither a shortfall nor change to give back is
// accepted: 20.00 + 13.33 settles 33.33 but not 33.34.
void SaleEngine::validatePaymentSplits(const std::vector<PaymentSplitDraft>& payments,
                                       double total) {
    if (payments.empty()) {
        throw ArgumentError(QStringLiteral("At least one payment split is required"));
    }
    const int64_t sum = paymentMinorUnits(payments);
    const int64_t totalMinor = toMinorUnits(total);
    if (sum != totalMinor) {
        throw ArgumentError(QStringLiteral("Payment total (%1) must equal sale total (%2)")
                                .arg(QString::number(fromMinorUnits(sum), 'f', 2),
                                     QString::number(fromMinorUnits(totalMinor), 'f', 2)));
    }
}

QString SaleEngine::paymentMethodSummary(const std::vector<PaymentSplitDraft>& payments) {
    // One payment gives just its name, such as "Cash". Several are listed with amounts, as in
    // "Cash 20.00 · Card 13.50", and an empty list gives an empty text.
    if (payments.size() == 1) return payments.front().methodName.trimmed();
    QStringList parts;
    for (const PaymentSplitDraft& payment : payments) {
        parts << payment.methodName.trimmed() + QLatin1Char(' ') +
                     QString::number(payment.amount, 'f', 2);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Tries the remembered device first, then the oldest one of the business, and creates one last.
// Whatever the later steps pick is remembered, so following calls stop at the first step.
BusinessDevice SaleEngine::ensureDefaultDeviceForBusiness(const QString& businessId) {
    const QString key = numberingDevicePreferenceKey(businessId);
    const std::optional<QString> remembered = preferences_.getString(key);
    if (remembered && !remembered->isEmpty()) {
        auto device = session_.selectFirstRow<BusinessDevice>(
            QStringLiteral("SELECT * FROM business_devices WHERE id = ?"), {*remembered});
        // A remembered id whose row no longer exists is passed over, and the search below replaces
        // it.
        if (device) return *device;
    }
    // The rowid settles equal creation times, so the same device comes first on each call.
    const std::vector<BusinessDevice> devices = session_.selectRows<BusinessDevice>(
        QStringLiteral("SELECT * FROM business_devices WHERE business_id = ? "
                       "ORDER BY created_at ASC, rowid ASC"),
        {businessId});
    const bool restoredHere =
        preferences_.getBool(restoredBusinessPreferenceKey(businessId)).value_or(false);
    if (!devices.empty() && !restoredHere) {
        preferences_.setString(key, devices.front().id());
        return devices.front();
    }
    QStringList codes;
    for (const BusinessDevice& device : devices) codes << device.deviceCode();
    // A restored business's devices are other installations': this one opens its own.
    const BusinessDevice created = createBusinessDevice(
        businessId, devices.empty() ? QStringLiteral("T1") : nextDeviceCode(codes));
    preferences_.setString(key, created.id());
    return created;
}

// Returns the lowest free number: "T1", "t2 " and "T3" give T4, while "T2" and "T3" give T1. Codes
// of another shape, such as "BAR", take no number.
QString SaleEngine::nextDeviceCode(const QStringList& codes) {
    static const QRegularExpression numbered(QStringLiteral("^T([0-9]+)$"));
    std::set<int64_t> taken;
    for (const QString& code : codes) {
        const auto match = numbered.match(code.trimmed().toUpper());
        if (!match.hasMatch()) continue;
        bool ok = false;
        const int64_t n = match.captured(1).toLongLong(&ok);
        // Digits too large for an int64_t fail the conversion and are skipped, as is "T0". "T01"
        // takes the number 1.
        if (ok && n > 0) taken.insert(n);
    }
    int64_t next = 1;
    while (taken.count(next)) ++next;
    return QStringLiteral("T%1").arg(next);
}

BusinessDevice SaleEngine::createBusinessDevice(const QString& businessId,
                                                const QString& deviceCode) {
    const QString id = generateUuid();
    const QDateTime createdAt = now();
    BusinessDevicesCompanion::InsertFields optional;
    optional.id = id;
    session_.insert(BusinessDevicesCompanion::insert(
        {.businessId = businessId, .deviceCode = deviceCode, .createdAt = createdAt}, optional));
    // Built from the values just inserted instead of reading the row back, which is why id and
    // time are fixed beforehand. The insert passes no sync status, so the one given here has to
    // agree with what the row receives.
    return BusinessDevice(id, businessId, deviceCode, createdAt, QStringLiteral("pending"));
}

// Each device counts for itself within its business and starts at 1. The number is not reserved:
// until a sale carrying it is inserted, another call returns the same one.
int64_t SaleEngine::nextSaleSequence(const QString& businessId, const QString& deviceId) {
    const SqliteValue last = session_.selectValue(
        QStringLiteral("SELECT device_sequence FROM sales WHERE business_id = ? AND device_id = ? "
                       "ORDER BY device_sequence DESC LIMIT 1"),
        {businessId, deviceId});
    if (const auto* sequence = std::get_if<int64_t>(&last)) return *sequence + 1;
    return 1;
}

// "t1" with 42 gives TM-T1-00042. Five digits is a minimum width, so 123456 is written out in
// full.
QString SaleEngine::formatSaleNumber(const QString& deviceCode, int64_t sequence) {
    return QStringLiteral("TM-%1-%2")
        .arg(deviceCode.trimmed().toUpper())
        .arg(sequence, 5, 10, QLatin1Char('0'));
}
