#include "core/database/daos/balance_settlings.h"

#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <map>

#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_bookkeeping.h"
#include "core/utils/money_minor_units.h"

namespace balance_settlings {
namespace {

constexpr uint64_t kKeyBits = (uint64_t(1) << 62) - 1;
constexpr int64_t kMostMs = (int64_t(1) << 48) - 1;
const QString kSplits = QStringLiteral("sale_payment_splits");

// "xxxxxxxx-xxxx-8ppp-vkkk-kkkkkkkkkkkk": the time at 0 to 12, the version at 14, the
// place at 15 to 17, the key (behind the variant bits) from 19 on.
QString settlingOf(const QString& id) { return id.left(15) + id.mid(18); }

QString textOf(const SqliteValue* value) {
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    return text ? *text : QString();
}

int64_t integerOf(const SqliteValue* value) {
    if (!value) return 0;
    if (const auto* n = std::get_if<int64_t>(value)) return *n;
    if (const auto* d = std::get_if<double>(value)) return int64_t(*d);
    return 0;
}

bool tombstoneWaits(DbSession& s, const QString& businessId, const QString& id) {
    return s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_tombstones WHERE "
                                      "business_id = ? AND target_table = ? AND target_row_id = "
                                      "? AND sync_status IS NOT 'synced')"),
                       {businessId, kSplits, id}) != 0;
}

}  // namespace

Settling newSettling(const QDateTime& at) {
    return {std::clamp<int64_t>(at.toMSecsSinceEpoch(), 0, kMostMs),
            QRandomGenerator::system()->generate64() & kKeyBits};
}

QString paymentId(const Settling& settling, int position) {
    Q_ASSERT(position >= 0 && position < kMostPayments);
    QByteArray bytes(16, '\0');
    const uint64_t ms = uint64_t(std::clamp<int64_t>(settling.atMs, 0, kMostMs));
    for (int i = 0; i < 6; ++i) bytes[i] = char((ms >> (8 * (5 - i))) & 0xff);
    bytes[6] = char(0x80 | ((position >> 8) & 0x0f));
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
    if ((byte(6) & 0xf0) != 0x80 || (byte(8) & 0xc0) != 0x80) return std::nullopt;
    int64_t ms = 0;
    for (int i = 0; i < 6; ++i) ms = (ms << 8) | byte(i);
    return SettlingPayment{settlingOf(id), ms, ((byte(6) & 0x0f) << 8) | byte(7)};
}

int keepOneSettling(DbSession& s, const QString& businessId, const QString& saleId,
                    const QDateTime& now) {
    const SqliteValue owner =
        s.selectValue(QStringLiteral("SELECT business_id FROM sales WHERE id = ?"), {saleId});
    if (textOf(&owner) != businessId) return 0;
    struct Payment {
        QString id;
        QString method;
        int64_t minor = 0;
        int64_t atMs = 0;
    };
    std::map<QString, std::vector<Payment>> settlings;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT id, method_name, amount FROM sale_payment_splits WHERE "
                                 "sale_id = ? ORDER BY rowid"),
                  {saleId})) {
        const QString id = textOf(row.find(QStringLiteral("id")));
        const std::optional<SettlingPayment> read = readPaymentId(id);
        if (!read) continue;
        settlings[read->settling].push_back({id, textOf(row.find(QStringLiteral("method_name"))),
                                             integerOf(row.find(QStringLiteral("amount"))),
                                             read->atMs});
    }
    if (settlings.size() < 2) return 0;
    int setAside = 0;
    const int64_t at = now.toSecsSinceEpoch();
    for (auto it = std::next(settlings.begin()); it != settlings.end(); ++it) {
        for (const Payment& payment : it->second) {
            s.execute(
                QStringLiteral("INSERT OR IGNORE INTO set_aside_payments (id, business_id, "
                               "sale_id, method_name, amount, settled_at, set_aside_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {payment.id, businessId, saleId, payment.method, payment.minor, payment.atMs, at});
            s.execute(QStringLiteral("DELETE FROM sale_payment_splits WHERE id = ?"), {payment.id});
            // The server drops its copy too, so a device that joins later finds one
            // settling there. One waiting deletion of the row is enough.
            if (!tombstoneWaits(s, businessId, payment.id)) {
                SyncBookkeeping::queueSyncDeleteTombstone(s, businessId, payment.id, kSplits, now);
            }
            ++setAside;
        }
    }
    return setAside;
}

QStringList keepOneSettlingForPayments(DbSession& s, const QString& businessId,
                                       const QStringList& paymentIds, const QDateTime& now) {
    QStringList settlingIds;
    for (const QString& id : paymentIds) {
        if (readPaymentId(id)) settlingIds << id;
    }
    QStringList sales;
    forEachIdSlice(settlingIds, [&](const QStringList& slice) {
        std::vector<SqliteValue> args(slice.begin(), slice.end());
        for (const ResultRow& row :
             s.select(QStringLiteral("SELECT DISTINCT sale_id FROM sale_payment_splits WHERE id "
                                     "IN (%1)")
                          .arg(sqlPlaceholders(slice.size())),
                      args)) {
            const QString sale = textOf(row.find(QStringLiteral("sale_id")));
            if (!sale.isEmpty() && !sales.contains(sale)) sales << sale;
        }
    });
    QStringList changed;
    for (const QString& sale : sales) {
        if (keepOneSettling(s, businessId, sale, now) > 0) changed << sale;
    }
    return changed;
}

QStringList keepOneSettlingOfEachSale(DbSession& s, const QString& businessId,
                                      const QDateTime& now) {
    // The settling of an id without its place, in SQL: only a sale with two of them needs
    // the exact reading above.
    QStringList sales;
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
    return changed;
}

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
