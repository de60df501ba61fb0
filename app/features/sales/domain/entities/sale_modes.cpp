#include "features/sales/domain/entities/sale_modes.h"

#include <array>
#include <utility>

namespace {

template <class E, std::size_t N>
using Texts = std::array<std::pair<E, const char*>, N>;

constexpr Texts<SaleType, 2> kSaleTypes{{{SaleType::cash, "cash"}, {SaleType::credit, "credit"}}};
constexpr Texts<SalePaymentStatus, 3> kPaymentStatuses{{{SalePaymentStatus::paid, "paid"},
                                                        {SalePaymentStatus::partial, "partial"},
                                                        {SalePaymentStatus::unpaid, "unpaid"}}};
constexpr Texts<SaleOrderStatus, 2> kOrderStatuses{
    {{SaleOrderStatus::open, "open"}, {SaleOrderStatus::closed, "closed"}}};

template <class E, std::size_t N>
QString textOf(const Texts<E, N>& texts, E value) {
    for (const auto& [e, text] : texts)
        if (e == value) return QString::fromLatin1(text);
    return QString::fromLatin1(texts.front().second);
}

template <class E, std::size_t N>
E valueOf(const Texts<E, N>& texts, const QString& text, E fallback) {
    for (const auto& [e, word] : texts)
        if (text == QLatin1String(word)) return e;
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
