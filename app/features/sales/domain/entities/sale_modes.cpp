/*
 * Turns the sale enums into their stored words and back, with one table per enum serving both
 * directions, so a word written by storedText reads back as the same value. The two templates
 * search a table row by row; the overloads below only choose the table and, when reading, the
 * fallback.
 */
#include "features/sales/domain/entities/sale_modes.h"

#include <array>
#include <utility>

namespace {

// The words with their lengths, counted once here rather than at each row read.
template <class E, std::size_t N>
using Texts = std::array<std::pair<E, QLatin1String>, N>;

constexpr Texts<SaleType, 2> kSaleTypes{
    {{SaleType::cash, QLatin1String("cash")}, {SaleType::credit, QLatin1String("credit")}}};
constexpr Texts<SalePaymentStatus, 3> kPaymentStatuses{
    {{SalePaymentStatus::paid, QLatin1String("paid")},
     {SalePaymentStatus::partial, QLatin1String("partial")},
     {SalePaymentStatus::unpaid, QLatin1String("unpaid")}}};
constexpr Texts<SaleOrderStatus, 2> kOrderStatuses{
    {{SaleOrderStatus::open, QLatin1String("open")},
     {SaleOrderStatus::closed, QLatin1String("closed")}}};

template <class E, std::size_t N>
QString textOf(const Texts<E, N>& texts, E value) {
    for (const auto& [e, text] : texts)
        if (e == value) return QString(text);
    // Reached only by a value without a row, such as an enumerator newly added to the header
    // alone.
    return QString(texts.front().second);
}

template <class E, std::size_t N>
E valueOf(const Texts<E, N>& texts, const QString& text, E fallback) {
    // The match is exact and case-sensitive, so "Credit" gives the fallback.
    for (const auto& [e, word] : texts)
        if (text == word) return e;
    return fallback;
}

}  // namespace

QString storedText(SaleType type) { return textOf(kSaleTypes, type); }
QString storedText(SalePaymentStatus status) { return textOf(kPaymentStatuses, status); }
QString storedText(SaleOrderStatus status) { return textOf(kOrderStatuses, status); }

SaleType saleTypeFromStored(const QString& text) {
    return valueOf(kSaleTypes, text, SaleType::cash);
}
SalePaymentStatus salePaymentStatusFromStored(const QString& text) {
    return valueOf(kPaymentStatuses, text, SalePaymentStatus::paid);
}
SaleOrderStatus saleOrderStatusFromStored(const QString& text) {
    return valueOf(kOrderStatuses, text, SaleOrderStatus::closed);
}
