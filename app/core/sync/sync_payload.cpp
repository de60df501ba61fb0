/*
 * Turns a row sent by the server into SQL texts and bound values that name only listed tables and
 * columns. buildSyncUpsert finds the table's shape, walks the payload once to convert and bind
 * each accepted value, and notes the kept columns as a compact byte key. upsertTexts finds or
 * builds the SQL under that key, so rows with the same column list share one set of texts. Tables
 * and columns are known by their position in one static list, which ties the key, the lookup maps
 * and the reported column places together. The other functions read single JSON values and give
 * none when a value does not fit.
 */
#include "core/sync/sync_payload.h"

#include <QTimeZone>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/utils/money_minor_units.h"
#include "core/utils/utf8_text.h"

namespace {

// The lists below are adjacent literals that the compiler joins, so a piece that is continued must
// end in a space: without it "image " and "category_id" would fuse into one unknown column.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Built on first use and not changed afterwards, so pointers into it stay valid. The position of a
// table and of a column serves as its number in the key and in columnPlaces, and must fit in one
// byte. A money column has to stand in the full column list too, because both conversions start
// from there.
const std::vector<SyncTableShape>& shapes() {
    static const std::vector<SyncTableShape> all = {
        {QStringLiteral("businesses"),
         words("id name logo phone address currency allow_credit_sales "
               "block_sale_when_out_of_stock discount_enabled discount_mode discount_value "
               "tax_percent service_charge_percent min_stock_quantity_alert sync_enabled "
               "sync_code recovery_code_hash created_at sync_status"),
         words("discount_value")},
        {QStringLiteral("business_devices"),
         words("id business_id device_code created_at sync_status"),
         {}},
        {QStringLiteral("customers"),
         words("id business_id name phone email note is_walk_in created_at sync_status"),
         {}},
        {QStringLiteral("payment_methods"),
         words("id business_id name sort_order deleted_at sync_status"),
         {}},
        {QStringLiteral("categories"),
         words("id business_id name icon_name created_at sync_status"),
         {}},
        {QStringLiteral("restaurant_tables"),
         words("id business_id name table_number capacity is_active created_at sync_status"),
         {}},
        {QStringLiteral("products"),
         words("id business_id name description price cost_price stock_qty sku barcode image "
               "category_id is_available is_service tracks_stock created_at updated_at "
               "sync_status"),
         words("price cost_price")},
        {QStringLiteral("staff_users"),
         words("id business_id display_name role pin_salt pin_hash is_active created_at "
               "sync_status"),
         {}},
        {QStringLiteral("sales"),
         words("id business_id total_amount discount_amount service_charge_amount tax_amount "
               "final_amount payment_method created_at user_id device_id device_code "
               "device_sequence sale_number refunded_at customer_id sale_type paid_amount "
               "balance_amount payment_status order_status table_name table_number sync_status"),
         words("total_amount discount_amount service_charge_amount tax_amount final_amount "
               "paid_amount balance_amount")},
        {QStringLiteral("sale_payment_splits"), words("id sale_id method_name amount sync_status"),
         words("amount")},
        {QStringLiteral("sale_items"),
         words("id sale_id product_id quantity price total item_status sync_status"),
         words("price total")},
        {QStringLiteral("stock_adjustments"),
         words("id business_id product_id quantity_delta reason_code note created_at user_id "
               "sync_status"),
         {}},
        {QStringLiteral("expenses"),
         words("id business_id category amount note expense_date payment_method user_id "
               "created_at updated_at deleted_at sync_status"),
         words("amount")},
    };
    return all;
}

// Empty text is refused, and so are signs, spaces and digits of other scripts: "-5" is no count of
// seconds and goes on to the ISO parser.
bool allDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

}  // namespace

// The match is exact and case-sensitive. The result points into the static list, which
// buildSyncUpsert relies on to work out the table's position.
const SyncTableShape* syncTableShape(const QString& table) {
    for (const SyncTableShape& shape : shapes()) {
        if (shape.table == table) return &shape;
    }
    return nullptr;
}

SyncJson syncPayloadObject(const SyncJson& payload) {
    // nlohmann keeps only text keys in an object, so every entry qualifies.
    return payload.is_object() ? payload : SyncJson::object();
}

std::optional<QString> syncJsonString(const SyncJson& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int64_t> syncJsonInteger(const SyncJson& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Converting a double outside the int64 range is undefined in C++, so the bound stays a
        // little under 2^63, about 9.223e18. NaN and infinities are refused for the same reason.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return std::nullopt;
        return int64_t(std::trunc(d));
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok) return int64_t(n);
    }
    return std::nullopt;
}

// Numbers and digit texts come back in UTC: 1700000000 is 2023-11-14 22:13:20. ISO text keeps the
// time zone reading Qt gives it, so a caller must not assume UTC for every result.
std::optional<QDateTime> syncToDateTimeOrNull(const SyncJson& value) {
    if (value.is_number()) {
        const auto seconds = syncJsonInteger(value);
        if (!seconds) return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc());
    }
    if (!value.is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Digits are tested before the ISO formats, so a text of digits is never tried as a date. One
    // too long for 64 bits gives none.
    if (allDigits(text)) {
        bool ok = false;
        const qlonglong seconds = text.toLongLong(&ok);
        if (!ok) return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

std::optional<SqliteValue> syncBindValue(const SyncJson& value) {
    if (value.is_null()) return SqliteValue(std::monostate());
    if (value.is_boolean()) return SqliteValue(int64_t(value.get<bool>() ? 1 : 0));
    if (value.is_number_integer()) {
        // is_number_integer is also true for unsigned values. One above INT64_MAX, such as
        // 9223372036854775808, would turn negative if read as int64_t, so it is bound as a real,
        // which keeps its size but not every digit.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) {
            return SqliteValue(double(value.get<uint64_t>()));
        }
        return SqliteValue(value.get<int64_t>());
    }
    if (value.is_number_float()) return SqliteValue(value.get<double>());
    if (value.is_string()) {
        // Through the one reading that keeps a leading U+FEFF: a stored name that begins with
        // one would otherwise lose it at every pull, and send the loss back on its next push.
        const std::string& text = value.get_ref<const std::string&>();
        return SqliteValue(utf8Text(text.data(), qsizetype(text.size())));
    }
    return std::nullopt;
}

// Applies to one value the rules buildSyncUpsert applies to a whole row. A change to the money or
// order status rule has to be made in both, or the value given here no longer matches what the
// upsert stores.
std::optional<SqliteValue> syncStoredValue(const QString& table, const QString& column,
                                           const SyncJson& value) {
    const SyncTableShape* shape = syncTableShape(table);
    if (!shape || !shape->columns.contains(column)) return std::nullopt;
    // Only JSON numbers are converted; null or text in a money column goes on to syncBindValue as
    // it came. Even a hundredfold scaling of 9.0e16 gives 9.0e18, which still fits in an int64_t.
    if (shape->moneyColumns.contains(column) && value.is_number()) {
        const double major = value.get<double>();
        if (!std::isfinite(major) || std::fabs(major) > 9.0e16) return std::nullopt;
        return SqliteValue(int64_t(toMinorUnits(major)));
    }
    // Null and values of other kinds also become "closed", so this test has to come before the
    // general binding, which would keep them.
    if (table == QLatin1String("sales") && column == QLatin1String("order_status") &&
        !(value.is_string() && (value == "open" || value == "closed"))) {
        return SqliteValue(QStringLiteral("closed"));
    }
    return syncBindValue(value);
}

namespace {

// The statement texts of one table and column list.
struct SyncUpsertTexts {
    // Takes one argument per column, in the order of the column list, the id included.
    QString insertSql;
    // Empty when the id is the only column, since there is then nothing to set; buildSyncUpsert
    // tests this text to decide whether to fill the update part.
    QString updateSql;
    QString holdsSql;
};

// Table and column names are joined straight into the SQL because they cannot be bound as
// parameters. Both must therefore come from the shapes, as they do in upsertTexts, and not from
// the payload's own text.
SyncUpsertTexts makeUpsertTexts(const QString& table, const QStringList& columns) {
    QStringList marks;
    QStringList assignments;
    QStringList updates;
    QStringList differs;
    QStringList holds;
    // The update's arguments are its values, the id, then the values again.
    const qsizetype valueCount = columns.size() - (columns.contains(QStringLiteral("id")) ? 1 : 0);
    for (const QString& column : columns) {
        marks << QStringLiteral("?");
        // The id gets a placeholder in the insert but is never assigned: it finds the row, and
        // both updates leave it alone.
        if (column == QLatin1String("id")) continue;
        assignments << column + QStringLiteral(" = excluded.") + column;
        updates << column + QStringLiteral(" = ?");
        // IS NOT also works with null. With <> a comparison to null yields null, and a row whose
        // column goes from null to a value would not count as different.
        differs << column + QStringLiteral(" IS NOT ?");
        // Equal as compared under the column's affinity and of the same kind as bound, text
        // byte for byte: what the update would store is what the row holds.
        const qsizetype at = holds.size() + 1;
        // Numbered parameters let this query take the update's argument list unchanged. For id,
        // name and phone the list is name, phone, id, name, phone: name is compared with ?1 and
        // its type with ?4, phone with ?2 and ?5, and the id is ?3. Using the second copy for the
        // types makes the highest number 5, equal to the arguments given.
        holds << QStringLiteral("%1 IS ?%2 COLLATE BINARY AND typeof(%1) = typeof(?%3)")
                     .arg(column)
                     .arg(at)
                     .arg(at + valueCount + 1);
    }
    SyncUpsertTexts texts;
    // For id and name of categories this gives "INSERT INTO categories (id, name) VALUES (?, ?)",
    // followed by the conflict clause, which sets name = excluded.name.
    texts.insertSql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                      marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A payload of the id alone inserts the row when it is new and changes nothing else.
    texts.insertSql += assignments.isEmpty() ? QStringLiteral(" ON CONFLICT(id) DO NOTHING")
                                             : QStringLiteral(" ON CONFLICT(id) DO UPDATE SET ") +
                                                   assignments.join(QStringLiteral(", "));
    if (!updates.isEmpty()) {
        texts.updateSql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                          updates.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE id = ? AND (") +
                          differs.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        texts.holdsSql = QStringLiteral("SELECT 1 FROM ") + table +
                         QStringLiteral(" WHERE id = ?%1 AND ").arg(valueCount + 1) +
                         holds.join(QStringLiteral(" AND "));
    }
    return texts;
}

// The accepted columns of one table by their name as the payload spells it, with their
// place in the shape's list: a page or a snapshot asks for every key of every row.
struct ShapeColumns {
    // Keyed by std::string because the JSON keys are that type, which spares a conversion to
    // QString for each key of each row.
    std::unordered_map<std::string, int> places;
    // Runs parallel to the shape's columns: the flag at a place belongs to the column at that
    // place.
    std::vector<bool> money;
    int id = -1;
    // A sale's order status takes only "open" or "closed".
    int orderStatus = -1;
};

// Derived once from the shapes in the same order, so one index fits both lists.
const ShapeColumns& shapeColumns(size_t shapeIndex) {
    static const std::vector<ShapeColumns> all = [] {
        std::vector<ShapeColumns> out;
        for (const SyncTableShape& shape : shapes()) {
            ShapeColumns columns;
            for (qsizetype i = 0; i < shape.columns.size(); ++i) {
                columns.places.emplace(shape.columns[i].toStdString(), int(i));
                columns.money.push_back(shape.moneyColumns.contains(shape.columns[i]));
            }
            columns.id = int(shape.columns.indexOf(QStringLiteral("id")));
            if (shape.table == QLatin1String("sales")) {
                // Other tables keep -1, which no column place equals, so the order status rule in
                // buildSyncUpsert cannot fire for them.
                columns.orderStatus = int(shape.columns.indexOf(QStringLiteral("order_status")));
            }
            out.push_back(std::move(columns));
        }
        return out;
    }();
    return all[shapeIndex];
}

// A page or a snapshot sends the same few column lists row after row: their texts are built
// once per thread, keyed by the table and the places of the columns in its shape. The lists
// come from the server, so the store is bounded.
const SyncUpsertTexts& upsertTexts(const SyncTableShape& shape, const std::string& key) {
    // When full, the whole store is emptied and refills from the lists still in use. That
    // invalidates references given out earlier, so a caller must copy the texts before its next
    // call on this thread.
    constexpr size_t kKeptLists = 256;
    thread_local std::unordered_map<std::string, SyncUpsertTexts> known;
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    if (known.size() >= kKeptLists) known.clear();
    QStringList columns;
    // Byte 0 is the table, so columns start at 1. The cast keeps a byte above 127 from becoming a
    // negative index where char is signed.
    for (size_t i = 1; i < key.size(); ++i) columns << shape.columns[qsizetype(uint8_t(key[i]))];
    return known.emplace(key, makeUpsertTexts(shape.table, columns)).first->second;
}

}  // namespace

// Stops at the first value that cannot be stored and names its column, so a row is built whole or
// not at all. Only the outcome `statement` comes with a filled statement.
SyncUpsertBuild buildSyncUpsert(const QString& table, const SyncJson& payload, bool newRow) {
    SyncUpsertBuild build;
    const SyncTableShape* shape = syncTableShape(table);
    if (!shape) {
        build.outcome = SyncUpsertBuild::Outcome::unknownTable;
        return build;
    }
    // Valid only because the pointer refers to an element of this very vector; a copy of the shape
    // would give a meaningless index.
    const size_t shapeIndex = size_t(shape - shapes().data());
    const ShapeColumns& accepted = shapeColumns(shapeIndex);
    // The shape, then the place of each kept column.
    std::string key(1, char(shapeIndex));
    std::vector<SqliteValue> args;
    std::vector<int> places;
    // Stays -1 until the id is met; its position in the arguments is needed later to leave it out
    // of the update's values.
    qsizetype idAt = -1;
    if (payload.is_object()) {
        args.reserve(payload.size());
        places.reserve(payload.size());
        for (auto it = payload.begin(); it != payload.end(); ++it) {
            const auto place = accepted.places.find(it.key());
            // Keys the table does not accept are skipped without an error, so extra server fields
            // do not block a row.
            if (place == accepted.places.end()) continue;
            const int column = place->second;
            const SyncJson* value = &it.value();
            // Declared outside the branches because `value` may point to it until the value is
            // bound below.
            SyncJson converted;
            if (accepted.money[size_t(column)] && value->is_number()) {
                const double major = value->get<double>();
                if (!std::isfinite(major) || std::fabs(major) > 9.0e16) {
                    build.outcome = SyncUpsertBuild::Outcome::malformed;
                    build.badColumn = shape->columns[column];
                    return build;
                }
                converted = toMinorUnits(major);
                value = &converted;
            }
            if (column == accepted.orderStatus) {
                const bool known = value->is_string() && (*value == "open" || *value == "closed");
                if (!known) {
                    converted = "closed";
                    value = &converted;
                }
            }
            std::optional<SqliteValue> bound = syncBindValue(*value);
            if (!bound) {
                build.outcome = SyncUpsertBuild::Outcome::malformed;
                build.badColumn = shape->columns[column];
                return build;
            }
            if (column == accepted.id) idAt = qsizetype(args.size());
            // Key, places and arguments grow together, one entry per kept column. The payload's
            // order is part of the key: the same columns in another order need another text, since
            // the arguments follow that order.
            key += char(column);
            places.push_back(column);
            args.push_back(std::move(*bound));
        }
    }
    // Also reached for a payload that is not an object and for one with only unknown keys. It is
    // tested before the id so that these are told apart from a row that merely lacks its id.
    if (args.empty()) {
        build.outcome = SyncUpsertBuild::Outcome::noColumns;
        return build;
    }
    if (idAt < 0) {
        build.outcome = SyncUpsertBuild::Outcome::idMissing;
        return build;
    }
    // Copied out while the arguments are still in place; they are moved into the statement at the
    // end.
    const SqliteValue id = args[size_t(idAt)];
    const SyncUpsertTexts& texts = upsertTexts(*shape, key);
    build.outcome = SyncUpsertBuild::Outcome::statement;
    build.statement.sql = texts.insertSql;
    build.statement.id = id;
    if (!newRow && !texts.updateSql.isEmpty()) {
        build.statement.updateSql = texts.updateSql;
        build.statement.holdsSql = texts.holdsSql;
        // The new values, the id, then the same values again for the test of a difference.
        std::vector<SqliteValue>& update = build.statement.updateArgs;
        // With n arguments there are n - 1 values, the id, and n - 1 values again: three columns
        // make 2 + 1 + 2 = 5.
        update.reserve(args.size() * 2 - 1);
        for (size_t i = 0; i < args.size(); ++i) {
            if (qsizetype(i) != idAt) update.push_back(args[i]);
        }
        update.push_back(id);
        for (size_t i = 0; i < args.size(); ++i) {
            if (qsizetype(i) != idAt) update.push_back(args[i]);
        }
    }
    build.statement.args = std::move(args);
    build.statement.columnPlaces = std::move(places);
    return build;
}
