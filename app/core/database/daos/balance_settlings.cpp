/*
 * Works out which payments of a sale count when two devices have each settled it. Time, random
 * key, kind and place are packed into a payment id, so a device can read from the ids alone which
 * payments belong together and which settling sorts first. keepOneSettling groups a sale's
 * payments that way, moves the later groups through setAside, and has agreeWithKeptPayments
 * recompute the sale's figures. The two batch entry points only choose which sales to pass through
 * these steps. The state shared between runs is in the tables: sale_payment_splits,
 * set_aside_payments and the waiting tombstones.
 */
#include "core/database/daos/balance_settlings.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <map>
#include <tuple>

#include "core/database/daos/sale_engine.h"
#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_bookkeeping.h"
#include "core/utils/money_minor_units.h"

namespace balance_settlings {
namespace {

// The key has 62 bits because the two variant bits take the top of byte 8: 6 bits are left there
// and 56 follow in bytes 9 to 15. The time has the first six bytes, hence 48 bits.
constexpr uint64_t kKeyBits = (uint64_t(1) << 62) - 1;
constexpr int64_t kMostMs = (int64_t(1) << 48) - 1;
const QString kSplits = QStringLiteral("sale_payment_splits");

// "xxxxxxxx-xxxx-8ppp-vkkk-kkkkkkkkkkkk": the time at 0 to 12, the version at 14, the
// kind (the top bit) and the place at 15 to 17, the key (behind the variant bits) from 19 on.
QString settlingOf(const QString& id) { return id.left(15) + id.mid(18); }
// Sits just above the three high bits of the place in byte 6. settlingOf cuts it out together with
// the place, so the kind has to be compared separately from the settling text.
constexpr uint8_t kClosingBit = 0x08;

// Null for a missing column or a value that is not text, so a NULL in the row compares as an empty
// string.
QString textOf(const SqliteValue* value) {
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    return text ? *text : QString();
}

// A real is cut towards zero and anything that is not a number counts as 0, so sums of amounts
// stay in whole minor units.
int64_t integerOf(const SqliteValue* value) {
    if (!value) return 0;
    if (const auto* n = std::get_if<int64_t>(value)) return *n;
    if (const auto* d = std::get_if<double>(value)) return int64_t(*d);
    return 0;
}

// IS NOT, unlike <>, also matches a NULL status, so a tombstone without one counts as waiting.
bool tombstoneWaits(DbSession& s, const QString& businessId, const QString& id) {
    return s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_tombstones WHERE "
                                      "business_id = ? AND target_table = ? AND target_row_id = "
                                      "? AND sync_status IS NOT 'synced')"),
                       {businessId, kSplits, id}) != 0;
}

struct Payment {
    QString id;
    QString method;
    int64_t minor = 0;
    int64_t atMs = 0;
    // On the server already: a payment not yet sent stays until it is.
    bool sent = false;
};

// OR IGNORE leaves an entry that is already there as it is, so the first set_aside_at stands. The
// two times differ in unit: settled_at is in milliseconds, set_aside_at in seconds, and
// setAsidePayments reads them back that way.
const QString kKeepInSight = QStringLiteral(
    "INSERT OR IGNORE INTO set_aside_payments (id, business_id, sale_id, method_name, amount, "
    "settled_at, set_aside_at) VALUES (?, ?, ?, ?, ?, ?, ?)");

// The sales of payments set aside here while they waited to be sent, and sent since.
const QString kSalesWithSentSetAside = QStringLiteral(
    "SELECT DISTINCT a.sale_id FROM set_aside_payments a JOIN sale_payment_splits p ON p.id = "
    "a.id WHERE a.business_id = ? AND p.sync_status = 'synced'");

QSet<QString> salesWithSetAside(DbSession& s, const QString& businessId) {
    QSet<QString> out;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT DISTINCT sale_id FROM set_aside_payments WHERE "
                                 "business_id = ?"),
                  {businessId})) {
        out.insert(textOf(row.find(QStringLiteral("sale_id"))));
    }
    return out;
}

// Sets the payment aside; 1 when that changed something.
int setAside(DbSession& s, const QString& businessId, const QString& saleId, const Payment& payment,
             const QDateTime& now) {
    // Looked up before the insert because the return value depends on it: an unsent payment counts
    // 1 when first noted and 0 on later runs. Once sent, it counts 1 again as its row is deleted.
    const bool inSight = s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM "
                                                    "set_aside_payments WHERE id = ?)"),
                                     {payment.id}) != 0;
    if (!inSight) {
        s.execute(kKeepInSight, {payment.id, businessId, saleId, payment.method, payment.minor,
                                 payment.atMs, now.toSecsSinceEpoch()});
    }
    // Not sent yet: the other devices learn of it only through its push, after which it
    // goes.
    if (!payment.sent) return inSight ? 0 : 1;
    // The entry in set_aside_payments was made above, so the payment is still on record when its
    // row leaves the sale.
    s.execute(QStringLiteral("DELETE FROM sale_payment_splits WHERE id = ?"), {payment.id});
    // The server drops its copy too, so a device that joins later finds one settling there.
    // One waiting deletion of the row is enough.
    if (!tombstoneWaits(s, businessId, payment.id)) {
        SyncBookkeeping::queueSyncDeleteTombstone(s, businessId, payment.id, kSplits, now);
    }
    return 1;
}

}  // namespace

// The time is clamped to what 48 bits hold; a clock set before 1970 gives 0 instead of a negative
// number that would turn huge when made unsigned in paymentId.
Settling newSettling(const QDateTime& at, SettlingKind kind) {
    return {std::clamp<int64_t>(at.toMSecsSinceEpoch(), 0, kMostMs),
            QRandomGenerator::system()->generate64() & kKeyBits, kind};
}

QString paymentId(const Settling& settling, int position) {
    // The place must fit 11 bits: 2047 is the last one, and 2048 would be masked to 0 and give the
    // same id as the first payment.
    Q_ASSERT(position >= 0 && position < kMostPayments);
    QByteArray bytes(16, '\0');
    const uint64_t ms = uint64_t(std::clamp<int64_t>(settling.atMs, 0, kMostMs));
    // Highest byte first, so that comparing ids as text compares their times: 255 ms ends in 00ff
    // and 256 ms in 0100, which sorts after it.
    for (int i = 0; i < 6; ++i) bytes[i] = char((ms >> (8 * (5 - i))) & 0xff);
    const uint8_t kind = settling.kind == SettlingKind::closing ? kClosingBit : 0;
    // Version 8 in the high nibble, then the kind bit, then the top three bits of the place. Place
    // 300 (0x12c) of a closing gives 0x89 and 0x2c, so the third group of the id reads "892c"; for
    // a balance it reads "812c".
    bytes[6] = char(0x80 | kind | ((position >> 8) & 0x07));
    bytes[7] = char(position & 0xff);
    const uint64_t key = settling.key & kKeyBits;
    bytes[8] = char(0x80 | ((key >> 56) & 0x3f));
    for (int i = 9; i < 16; ++i) bytes[i] = char((key >> (8 * (15 - i))) & 0xff);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

std::optional<SettlingPayment> readPaymentId(const QString& id) {
    if (id.size() != 36) return std::nullopt;
    const QUuid uuid(id);
    // Only the form this device writes: a stored id in another spelling is someone else's.
    if (uuid.isNull() || uuid.toString(QUuid::WithoutBraces).toLower() != id) return std::nullopt;
    const QByteArray bytes = uuid.toRfc4122();
    const auto byte = [&bytes](int i) { return uint8_t(bytes[i]); };
    // Version 8 and the RFC variant are both required, so a random version 4 id is turned away
    // here.
    if ((byte(6) & 0xf0) != 0x80 || (byte(8) & 0xc0) != 0x80) return std::nullopt;
    int64_t ms = 0;
    for (int i = 0; i < 6; ++i) ms = (ms << 8) | byte(i);
    // Undoes paymentId: "892c" gives (1 << 8) | 0x2c = 300 with the closing bit set.
    return SettlingPayment{settlingOf(id), ms, ((byte(6) & 0x07) << 8) | byte(7),
                           (byte(6) & kClosingBit) ? SettlingKind::closing : SettlingKind::balance};
}

int keepOneSettling(DbSession& s, const QString& businessId, const QString& saleId,
                    const QDateTime& now) {
    const SqliteValue owner =
        s.selectValue(QStringLiteral("SELECT business_id FROM sales WHERE id = ?"), {saleId});
    if (textOf(&owner) != businessId) return 0;
    // By kind, then by settling in the order they were made.
    std::map<std::pair<int, QString>, std::vector<Payment>> settlings;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT id, method_name, amount, sync_status FROM "
                                 "sale_payment_splits WHERE sale_id = ? ORDER BY rowid"),
                  {saleId})) {
        const QString id = textOf(row.find(QStringLiteral("id")));
        const std::optional<SettlingPayment> read = readPaymentId(id);
        if (!read) continue;
        // The map sorts by kind and then by settling text, which starts with the time; the
        // earliest settling of a kind therefore comes first, whatever order the rows were stored
        // in.
        settlings[{int(read->kind), read->settling}].push_back(
            {id, textOf(row.find(QStringLiteral("method_name"))),
             integerOf(row.find(QStringLiteral("amount"))), read->atMs,
             textOf(row.find(QStringLiteral("sync_status"))) == QLatin1String("synced")});
    }
    int changed = 0;
    for (auto it = settlings.begin(); it != settlings.end(); ++it) {
        // The first settling of each kind is kept.
        if (it == settlings.begin() || std::prev(it)->first.first != it->first.first) continue;
        for (const Payment& payment : it->second) {
            changed += setAside(s, businessId, saleId, payment, now);
        }
    }
    // Must follow the loop, since the figures leave out whatever set_aside_payments lists by then.
    if (changed > 0) agreeWithKeptPayments(s, saleId);
    return changed;
}

QStringList keepOneSettlingAfterPull(DbSession& s, const QString& businessId,
                                     const QStringList& paymentIds, const QStringList& saleIds,
                                     const QDateTime& now) {
    QStringList settlingIds;
    for (const QString& id : paymentIds) {
        if (readPaymentId(id)) settlingIds << id;
    }
    QStringList sales;
    QSet<QString> seen;
    // Collects each sale once, in the order found, over the several queries below.
    const auto take = [&](const std::vector<ResultRow>& rows) {
        for (const ResultRow& row : rows) {
            const QString sale = textOf(row.find(QStringLiteral("sale_id")));
            if (!sale.isEmpty() && !seen.contains(sale)) {
                seen.insert(sale);
                sales << sale;
            }
        }
    };
    // One IN list per slice, as SQLite limits how many parameters a statement may bind.
    forEachIdSlice(settlingIds, [&](const QStringList& slice) {
        std::vector<SqliteValue> args(slice.begin(), slice.end());
        take(s.select(QStringLiteral("SELECT DISTINCT sale_id FROM sale_payment_splits WHERE id "
                                     "IN (%1)")
                          .arg(sqlPlaceholders(slice.size())),
                      args));
    });
    // These sales need not be in the page: their set aside payments were waiting for a push, and
    // keepOneSettling can now delete the rows. Once a row is gone the join no longer finds it.
    take(s.select(kSalesWithSentSetAside, {businessId}));
    QStringList changed;
    for (const QString& sale : sales) {
        if (keepOneSettling(s, businessId, sale, now) > 0) changed << sale;
    }
    // A sale pulled again may carry what another device made of it before it held every
    // payment: made again from the payments kept here.
    const QSet<QString> withSetAside = salesWithSetAside(s, businessId);
    for (const QString& sale : sales + saleIds) {
        // The check of changed comes last so that it only keeps the list free of duplicates; the
        // sale itself is brought into agreement either way.
        if (withSetAside.contains(sale) && agreeWithKeptPayments(s, sale) &&
            !changed.contains(sale)) {
            changed << sale;
        }
    }
    return changed;
}

QStringList keepOneSettlingOfEachSale(DbSession& s, const QString& businessId,
                                      const QDateTime& now) {
    // The settling of an id without its place, in SQL: only a sale with two of them needs
    // the exact reading above.
    QStringList sales;
    // substr counts from 1, so these pieces are the same as in settlingOf: the version digit is
    // character 15, and characters 16 to 18 are left out. Places 0 and 1 of one settling collapse
    // into one text. A balance and a closing settling count as two here, but keepOneSettling then
    // leaves both.
    for (const ResultRow& row : s.select(
             QStringLiteral("SELECT sale_id FROM sale_payment_splits WHERE sale_id IN (SELECT id "
                            "FROM sales WHERE business_id = ?) AND length(id) = 36 AND "
                            "substr(id, 15, 1) = '8' GROUP BY sale_id HAVING COUNT(DISTINCT "
                            "substr(id, 1, 15) || substr(id, 19)) > 1"),
             {businessId})) {
        sales << textOf(row.find(QStringLiteral("sale_id")));
    }
    QStringList changed;
    for (const QString& sale : sales) {
        if (keepOneSettling(s, businessId, sale, now) > 0) changed << sale;
    }
    // Covers sales the query above passes over, such as one whose surplus rows are already deleted
    // but whose figures were overwritten since.
    for (const QString& sale : salesWithSetAside(s, businessId)) {
        if ((keepOneSettling(s, businessId, sale, now) > 0 || agreeWithKeptPayments(s, sale)) &&
            !changed.contains(sale)) {
            changed << sale;
        }
    }
    return changed;
}

bool agreeWithKeptPayments(DbSession& s, const QString& saleId) {
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM set_aside_payments WHERE "
                                   "sale_id = ?)"),
                    {saleId}) == 0) {
        return false;
    }
    const std::vector<ResultRow> sales =
        s.select(QStringLiteral("SELECT final_amount, paid_amount, balance_amount, payment_status, "
                                "payment_method, sale_type, order_status FROM sales WHERE id = ?"),
                 {saleId});
    if (sales.empty()) return false;
    const ResultRow& sale = sales.front();
    if (textOf(sale.find(QStringLiteral("order_status"))) != QLatin1String("closed")) return false;

    // The payments kept, in the order they were made: those of the sale itself first.
    struct Kept {
        // false sorts before true, so payments without a settling come first, by id, then the
        // others by settling and place. Storage order is not used because it can differ between
        // devices, and the method summary is built from this order.
        std::tuple<bool, QString, int> order;
        QString method;
        int64_t minor = 0;
    };
    std::vector<Kept> kept;
    // An unsent payment that was set aside still has its row in sale_payment_splits; NOT IN keeps
    // it out of the sum.
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT id, method_name, amount FROM sale_payment_splits WHERE "
                                 "sale_id = ? AND id NOT IN (SELECT id FROM set_aside_payments "
                                 "WHERE sale_id = ?)"),
                  {saleId, saleId})) {
        const QString id = textOf(row.find(QStringLiteral("id")));
        const std::optional<SettlingPayment> read = readPaymentId(id);
        kept.push_back(
            {read ? std::tuple{true, read->settling, read->position} : std::tuple{false, id, 0},
             textOf(row.find(QStringLiteral("method_name"))),
             integerOf(row.find(QStringLiteral("amount")))});
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.order < b.order; });
    int64_t paid = 0;
    std::vector<PaymentSplitDraft> drafts;
    for (const Kept& payment : kept) {
        paid += payment.minor;
        drafts.push_back({payment.method, fromMinorUnits(payment.minor)});
    }
    // With a final amount of 1000 and payments of 600 and 300 the balance is 100 and the status
    // "partial"; with 600 and 500 the balance stops at 0 and the status is "paid".
    const int64_t balance =
        std::max<int64_t>(integerOf(sale.find(QStringLiteral("final_amount"))) - paid, 0);
    const QString status = balance == 0 ? QStringLiteral("paid")
                           : paid > 0   ? QStringLiteral("partial")
                                        : QStringLiteral("unpaid");
    // A credit sale keeps the method written when it was sold; a balance paid later is not
    // named in it.
    QString method = textOf(sale.find(QStringLiteral("payment_method")));
    if (textOf(sale.find(QStringLiteral("sale_type"))) != QLatin1String("credit") &&
        !drafts.empty()) {
        method = SaleEngine::paymentMethodSummary(drafts);
    }
    // An unchanged sale is not written, so a repeated call returns false and the callers list only
    // sales that really changed.
    if (integerOf(sale.find(QStringLiteral("paid_amount"))) == paid &&
        integerOf(sale.find(QStringLiteral("balance_amount"))) == balance &&
        textOf(sale.find(QStringLiteral("payment_status"))) == status &&
        textOf(sale.find(QStringLiteral("payment_method"))) == method) {
        return false;
    }
    s.execute(QStringLiteral("UPDATE sales SET paid_amount = ?, balance_amount = ?, "
                             "payment_status = ?, payment_method = ? WHERE id = ?"),
              {paid, balance, status, method, saleId});
    return true;
}

// The text from character 19 on holds the key, so settlings made in the same millisecond stay
// grouped, and the id then orders the payments by place.
std::vector<SetAsidePayment> setAsidePayments(DbSession& s, const QString& saleId) {
    std::vector<SetAsidePayment> out;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT id, sale_id, method_name, amount, settled_at, "
                                 "set_aside_at FROM set_aside_payments WHERE sale_id = ? ORDER "
                                 "BY settled_at, substr(id, 19), id"),
                  {saleId})) {
        out.push_back(
            {textOf(row.find(QStringLiteral("id"))), textOf(row.find(QStringLiteral("sale_id"))),
             textOf(row.find(QStringLiteral("method_name"))),
             fromMinorUnits(integerOf(row.find(QStringLiteral("amount")))),
             QDateTime::fromMSecsSinceEpoch(integerOf(row.find(QStringLiteral("settled_at")))),
             QDateTime::fromSecsSinceEpoch(integerOf(row.find(QStringLiteral("set_aside_at"))))});
    }
    return out;
}

}  // namespace balance_settlings
