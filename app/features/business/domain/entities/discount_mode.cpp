/*
 * Converts the discount mode to its stored text and back. Matching is exact, so "Percent" with a
 * capital reads as seller.
 */
#include "features/business/domain/entities/discount_mode.h"

QString storedText(DiscountMode mode) {
    switch (mode) {
        case DiscountMode::fixed:
            return QStringLiteral("fixed");
        case DiscountMode::percent:
            return QStringLiteral("percent");
        case DiscountMode::seller:
            // Falls to the shared return, which also gives a value outside the enum a text.
            break;
    }
    return QStringLiteral("seller");
}

DiscountMode discountModeFromStored(const QString& text) {
    if (text == QLatin1String("fixed")) return DiscountMode::fixed;
    if (text == QLatin1String("percent")) return DiscountMode::percent;
    return DiscountMode::seller;
}
