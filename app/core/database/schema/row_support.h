/*
 * Walks a class's member tuple by index at compile time, where index i picks both the member and
 * the column declared at that place, so the two orders must agree. The overloads in schema_detail
 * handle one value of one type, and the templates after them apply these to a whole row or change
 * set. A row is read column by column from a ResultRow and holds plain values. A change set wraps
 * each member so that it can be absent, and its functions ask isPresent() before they take the
 * value.
 */
#pragma once

// The generic half of the row records and change sets. Each generated class lists its
// members once (`members()`, a tuple of references in column order) and names its
// table (`table()`); equality, hashing, the text forms, JSON, the column map and the
// row reader are written here once, driven by the table's column declarations.

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <utility>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/column_values.h"
#include "core/database/schema/result_row.h"
#include "core/database/schema/table_info.h"
#include "core/database/schema/value.h"
#include "core/errors/app_exception.h"
#include "core/utils/money_minor_units.h"

namespace schema_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <std::size_t N, typename F>
void forEachIndex(F&& f) {
    // The comma fold calls f for 0, 1, 2 and so on, in that order. Each index arrives as a
    // std::integral_constant, whose value is part of its type, so a generic lambda can use it in
    // std::get<i>. A plain size_t argument would not compile there.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<N>{});
}

// The column behind member `index`; change sets carry `rowid` after the last column.
const ColumnInfo& memberColumn(const TableInfo& table, std::size_t index);

// --- text of a value ---
inline QString memberText(const QString& v) { return v; }
inline QString memberText(int64_t v) { return QString::number(v); }
inline QString memberText(double v) { return doubleText(v); }
inline QString memberText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString memberText(const QDateTime& v) { return dateTimeText(v); }
// The overloads for plain types must stand above this template. Its inner call finds only what is
// declared before it, since neither built-in types nor QString bring this namespace into the
// lookup. The same holds for the other optional overloads below.
template <typename T>
QString memberText(const std::optional<T>& v) {
    return v ? memberText(*v) : QStringLiteral("null");
}

// --- equality and hash of plain members (rows) ---
inline bool memberEquals(const QString& a, const QString& b) { return a == b; }
inline bool memberEquals(int64_t a, int64_t b) { return a == b; }
inline bool memberEquals(double a, double b) { return a == b; }
inline bool memberEquals(bool a, bool b) { return a == b; }
inline bool memberEquals(const QDateTime& a, const QDateTime& b) { return sameDateTime(a, b); }
template <typename T>
bool memberEquals(const std::optional<T>& a, const std::optional<T>& b) {
    // Once both sides are known to agree on holding a value, an empty a means that both are empty,
    // which counts as equal. Neither optional is dereferenced while empty.
    if (a.has_value() != b.has_value()) return false;
    return !a || memberEquals(*a, *b);
}

inline size_t memberHash(const QString& v, size_t seed) { return qHash(v, seed); }
inline size_t memberHash(int64_t v, size_t seed) { return qHash(qint64(v), seed); }
inline size_t memberHash(double v, size_t seed) { return doubleHash(v, seed); }
inline size_t memberHash(bool v, size_t seed) { return qHash(v, seed); }
inline size_t memberHash(const QDateTime& v, size_t seed) { return dateTimeHash(v, seed); }
template <typename T>
size_t memberHash(const std::optional<T>& v, size_t seed) {
    // An empty optional still hashes a fixed number with the seed, so its place in the row moves
    // the running hash on.
    return v ? memberHash(*v, seed) : qHash(0x6e756c6c, seed);
}

// --- equality and hash of change-set members: money by its minor units ---
bool moneyEquals(double a, double b);
size_t moneyHash(double v, size_t seed);

template <typename T>
bool columnValueEquals(const ColumnInfo& column, const T& a, const T& b) {
    if constexpr (std::is_same_v<T, double>) {
        if (column.kind == ColumnKind::Money) return moneyEquals(a, b);
    }
    return memberEquals(a, b);
}
// Must choose its branch exactly as columnValueEquals does, so that members that compare equal
// also hash alike.
template <typename T>
size_t columnValueHash(const ColumnInfo& column, const T& v, size_t seed) {
    if constexpr (std::is_same_v<T, double>) {
        if (column.kind == ColumnKind::Money) return moneyHash(v, seed);
    }
    return memberHash(v, seed);
}

// --- JSON of a row member: date-times as Unix milliseconds, empty as null ---
inline nlohmann::ordered_json memberJson(const QString& v) { return v.toStdString(); }
inline nlohmann::ordered_json memberJson(int64_t v) { return v; }
// NaN and the infinities have no JSON form; nlohmann writes them as null when the value is dumped.
inline nlohmann::ordered_json memberJson(double v) { return v; }
inline nlohmann::ordered_json memberJson(bool v) { return v; }
// Milliseconds here, but whole seconds in the bound form that memberToSql gives, so the two
// numbers cannot be exchanged.
inline nlohmann::ordered_json memberJson(const QDateTime& v) {
    return int64_t(v.toMSecsSinceEpoch());
}
template <typename T>
nlohmann::ordered_json memberJson(const std::optional<T>& v) {
    return v ? memberJson(*v) : nlohmann::ordered_json(nullptr);
}

// --- the bound form of a change-set member ---
inline SqliteValue memberToSql(const ColumnInfo&, const QString& v) { return v; }
inline SqliteValue memberToSql(const ColumnInfo&, int64_t v) { return v; }
inline SqliteValue memberToSql(const ColumnInfo& column, double v) {
    if (column.kind == ColumnKind::Money) return MoneyMinorUnitsConverter::toSql(v);
    return v;
}
// SQLite has no boolean storage class, so true is bound as 1 and false as 0.
inline SqliteValue memberToSql(const ColumnInfo&, bool v) { return int64_t(v ? 1 : 0); }
SqliteValue memberToSql(const ColumnInfo& column, const QDateTime& v);
template <typename T>
SqliteValue memberToSql(const ColumnInfo& column, const std::optional<T>& v) {
    // An empty optional becomes a default SqliteValue, which writes NULL. The column is passed on
    // for a held value because a double needs its kind and a date-time its name for the error.
    return v ? memberToSql(column, *v) : SqliteValue();
}

// --- reading one member from a result row ---
template <typename T>
T readStored(const SqliteValue& stored, const TableInfo& table, const ColumnInfo& column) {
    const QString& where = table.sqlName();
    const QString& name = column.sqlName;
    // The member's C++ type picks the reader at compile time; only for a double does the column's
    // kind decide as well, at run time. A member of a type not listed here fails to compile at the
    // static_assert.
    if constexpr (std::is_same_v<T, QString>) {
        return readTextValue(stored, where, name);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBooleanValue(stored, where, name);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return readIntegerValue(stored, where, name);
    } else if constexpr (std::is_same_v<T, double>) {
        return column.kind == ColumnKind::Money ? readMoneyValue(stored, where, name)
                                                : readRealValue(stored, where, name);
    } else {
        static_assert(std::is_same_v<T, QDateTime>);
        return readDateTimeValue(stored, where, name);
    }
}

// The member from its stored value; `stored` is null when the result has no such column.
template <typename T>
T readMemberValue(const SqliteValue* stored, const TableInfo& table, const ColumnInfo& column) {
    // A column that the result lacks and a stored NULL are treated alike. A SELECT that leaves out
    // a nullable column therefore reads it as empty without an error, while leaving out a NOT NULL
    // one throws.
    const bool missing = stored == nullptr || isNull(*stored);
    if constexpr (IsOptional<T>::value) {
        if (missing) return std::nullopt;
        return readStored<typename T::value_type>(*stored, table, column);
    } else {
        if (missing) {
            throw StateError(QStringLiteral("Column %1.%2 is NOT NULL but the row holds no value")
                                 .arg(table.sqlName(), column.sqlName));
        }
        return readStored<T>(*stored, table, column);
    }
}

template <typename T>
T readMember(const ResultRow& row, const TableInfo& table, std::size_t index,
             const QString& prefix) {
    const ColumnInfo& column = table.columns()[index];
    // With prefix s and column id the name looked up is s.id. The index serves as the hint, which
    // is right for a SELECT * and for the first table of a join. For a later table the hinted
    // place holds another table's column, so find falls back to its scan.
    const SqliteValue* stored =
        row.find(prefix.isEmpty() ? column.sqlName : prefix + u'.' + column.sqlName, index);
    return readMemberValue<T>(stored, table, column);
}

}  // namespace schema_detail

// --- rows ---

template <typename Row>
Row readRow(const ResultRow& row, const QString& prefix) {
    const TableInfo& table = Row::table();
    // Brace initialisation evaluates its items from left to right, so members are read in column
    // order and the first bad column is the one that throws. Row must accept its members in the
    // order of Row::Members.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return Row{schema_detail::readMember<std::tuple_element_t<I, typename Row::Members>>(
            row, table, I, prefix)...};
    }
    (std::make_index_sequence<std::tuple_size_v<typename Row::Members>>{});
}

template <typename Row>
bool rowsEqual(const Row& a, const Row& b) {
    // Besides saving work, this makes a row equal to itself even when it holds NaN, which the
    // member comparison would call different.
    if (&a == &b) return true;
    const auto ma = a.members();
    const auto mb = b.members();
    // The && fold stops at the first member that differs.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (schema_detail::memberEquals(std::get<I>(ma), std::get<I>(mb)) && ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(ma)>>{});
}

template <typename Row>
size_t rowHash(const Row& r, size_t seed) {
    const auto m = r.members();
    size_t h = seed;
    // Each member's hash seeds the next, so order counts. With seed 0 the first member is hashed
    // with 0 * 31 + 17 = 17, and the second with the first hash * 31 + 17.
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>(
        [&](auto i) { h = schema_detail::memberHash(std::get<i>(m), h * 31 + 17); });
    return h;
}

// ClassName(field: text, ...). With `redact`, secret columns show as ***.
template <typename Row>
QString rowText(const Row& r, const char* className, bool redact) {
    const auto m = r.members();
    const TableInfo& table = Row::table();
    QString text = QLatin1String(className) + u'(';
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>([&](auto i) {
        const ColumnInfo& column = table.columns()[i];
        if (i > 0) text += QStringLiteral(", ");
        text += column.fieldName + QStringLiteral(": ");
        // The condition groups as (redact && column.secret). An empty secret also shows as ***, so
        // the text does not tell whether one is set.
        text += redact && column.secret ? QStringLiteral("***")
                                        : schema_detail::memberText(std::get<i>(m));
    });
    return text + u')';
}

template <typename Row>
nlohmann::ordered_json rowJson(const Row& r) {
    const auto m = r.members();
    const TableInfo& table = Row::table();
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>([&](auto i) {
        // Keys are the field names, not the SQL names, and ordered_json keeps them in the order
        // they are added, which is column order.
        json[table.columns()[i].fieldName.toStdString()] =
            schema_detail::memberJson(std::get<i>(m));
    });
    return json;
}

// --- change sets ---

template <typename Companion>
ColumnValues companionColumns(const Companion& c) {
    const auto m = c.members();
    const TableInfo& table = Companion::table();
    ColumnValues columns;
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>([&](auto i) {
        const auto& member = std::get<i>(m);
        // An absent member gives no entry at all, while a present std::nullopt gives an entry that
        // writes NULL. With a name set, a logo set to std::nullopt and the rest absent, the result
        // has two entries.
        if (!member.isPresent()) return;
        // memberColumn rather than columns()[i], because a change set's tuple can run one past the
        // last column, for rowid.
        const ColumnInfo& column = schema_detail::memberColumn(table, i);
        columns.emplace_back(column.sqlName, schema_detail::memberToSql(column, member.value()));
    });
    return columns;
}

template <typename Companion>
bool companionsEqual(const Companion& a, const Companion& b) {
    const auto ma = a.members();
    const auto mb = b.members();
    const TableInfo& table = Companion::table();
    bool equal = true;
    schema_detail::forEachIndex<std::tuple_size_v<decltype(ma)>>([&](auto i) {
        const auto& x = std::get<i>(ma);
        const auto& y = std::get<i>(mb);
        // The walk cannot be broken off, so this skips the remaining members. Without it a later
        // equal member would set the result back to true.
        if (!equal) return;
        if (x.isPresent() != y.isPresent()) {
            equal = false;
        } else if (x.isPresent()) {
            equal = schema_detail::columnValueEquals(schema_detail::memberColumn(table, i),
                                                     x.value(), y.value());
        }
    });
    return equal;
}

// Independent of the order of the columns: the entries' hashes are summed.
template <typename Companion>
size_t companionHash(const Companion& c, size_t seed) {
    const auto m = c.members();
    const TableInfo& table = Companion::table();
    size_t h = 0;
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>([&](auto i) {
        const auto& member = std::get<i>(m);
        if (!member.isPresent()) return;
        const ColumnInfo& column = schema_detail::memberColumn(table, i);
        // The value's hash seeds the hash of the column name, so the same value under two columns
        // counts differently. The sum may wrap, which is well defined for size_t. With no member
        // present h stays 0 and the result is the seed.
        h += qHash(column.sqlName, schema_detail::columnValueHash(column, member.value(), seed));
    });
    return h ^ seed;
}

// ClassName(field: Value(text), other: Value.absent(), ..., rowid: ...). With `redact`,
// present secret members show as Value(***).
template <typename Companion>
QString companionText(const Companion& c, const char* className, bool redact) {
    const auto m = c.members();
    const TableInfo& table = Companion::table();
    QString text = QLatin1String(className) + u'(';
    schema_detail::forEachIndex<std::tuple_size_v<decltype(m)>>([&](auto i) {
        const auto& member = std::get<i>(m);
        const ColumnInfo& column = schema_detail::memberColumn(table, i);
        if (i > 0) text += QStringLiteral(", ");
        text += column.fieldName + QStringLiteral(": ");
        // Absence is shown for secret members too, even with redact; only a present value is
        // masked.
        if (!member.isPresent()) {
            text += QStringLiteral("Value.absent()");
        } else {
            text += QStringLiteral("Value(") +
                    (redact && column.secret ? QStringLiteral("***")
                                             : schema_detail::memberText(member.value())) +
                    u')';
        }
    });
    return text + u')';
}
