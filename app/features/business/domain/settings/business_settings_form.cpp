/*
 * Carries the business settings from the stored entity to editable text and back.
 * BusinessSettingsForm::of fills the form, validateBusinessSettings reports what blocks a save,
 * and businessFromSettings builds the entity to write. Validation is strict on four fields only;
 * the conversion accepts every text and falls back or clamps, so tax and service charge are
 * corrected without a message.
 */
#include "features/business/domain/settings/business_settings_form.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

bool isWhole(double x) { return std::floor(x) == x; }

std::optional<QString> blankAsNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<qint64> parseFormInteger(const QString& text) {
    bool ok = false;
    // Accepts whole numbers only: "2.5", an empty text and a number beyond 64 bits all give none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

QString percentFieldText(double percent) {
    if (isWhole(percent)) return QString::number(qint64(percent));
    return QString::number(percent, 'f', 1);
}

QString discountFieldText(double value) {
    // Fixed notation avoids an exponent for large values: 1000000000 shows as "1000000000.0".
    if (isWhole(value)) return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

BusinessSettingsForm BusinessSettingsForm::of(const BusinessEntity& stored) {
    BusinessSettingsForm form;
    form.name = stored.name;
    form.phone = stored.phone.value_or(QString());
    form.address = stored.address.value_or(QString());
    form.currency = stored.currency;
    // The empty text reads back as 0 in businessFromSettings, so a hidden zero survives a save.
    form.taxPercent = stored.taxPercent == 0 ? QString() : percentFieldText(stored.taxPercent);
    form.serviceChargePercent = stored.serviceChargePercent == 0
                                    ? QString()
                                    : percentFieldText(stored.serviceChargePercent);
    form.minStockQuantityAlert = QString::number(stored.minStockQuantityAlert);
    form.discountValue =
        stored.discountValue == 0 ? QString() : discountFieldText(stored.discountValue);
    form.blockOutOfStock = stored.blockSaleWhenOutOfStock;
    form.allowCreditSales = stored.allowCreditSales;
    form.discountEnabled = stored.discountEnabled;
    form.discountMode = stored.discountMode;
    form.logoPath = stored.logo ? blankAsNone(*stored.logo) : std::nullopt;
    form.syncEnabled = stored.syncEnabled;
    return form;
}

std::optional<double> parseFormDecimal(const QString& text) {
    bool ok = false;
    // The C locale takes the point as decimal separator whatever the system language, matching the
    // texts made above. Qt also reads "inf" and "nan" as numbers, hence the finite check.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::map<BusinessSettingsField, BusinessSettingsProblem> validateBusinessSettings(
    const BusinessSettingsForm& form) {
    using Field = BusinessSettingsField;
    using Problem = BusinessSettingsProblem;
    std::map<Field, Problem> problems;
    if (form.name.trimmed().isEmpty()) problems[Field::name] = Problem::required;
    if (form.currency.trimmed().isEmpty()) problems[Field::currency] = Problem::required;
    const QString stock = form.minStockQuantityAlert.trimmed();
    if (stock.isEmpty()) {
        problems[Field::minStockQuantityAlert] = Problem::required;
    } else if (const auto n = parseFormInteger(stock); !n || *n < 0) {
        problems[Field::minStockQuantityAlert] = Problem::invalidValue;
    }
    // While the discount is off or typed by the seller, a leftover text in this field must not
    // block the save.
    if (form.discountEnabled && form.discountMode != DiscountMode::seller) {
        const QString discount = form.discountValue.trimmed();
        const std::optional<double> value = parseFormDecimal(discount);
        // Tested before the parse result, since an empty text also fails to parse and would be
        // reported as invalid instead of required. In percent mode 100 passes and 100.5 does not;
        // a fixed amount has no upper limit here.
        if (discount.isEmpty()) {
            problems[Field::discountValue] = Problem::required;
        } else if (!value || *value < 0 ||
                   (form.discountMode == DiscountMode::percent && *value > 100)) {
            problems[Field::discountValue] = Problem::invalidValue;
        }
    }
    return problems;
}

BusinessEntity businessFromSettings(const BusinessEntity& stored, const BusinessSettingsForm& form,
                                    const std::optional<QString>& syncCode,
                                    const std::optional<QString>& newRecoveryHash) {
    BusinessEntity out;
    out.id = stored.id;
    out.name = form.name.trimmed();
    out.logo = form.logoPath;
    out.phone = blankAsNone(form.phone);
    out.address = blankAsNone(form.address);
    out.currency = form.currency.trimmed().toUpper();
    out.blockSaleWhenOutOfStock = form.blockOutOfStock;
    out.allowCreditSales = form.allowCreditSales;
    out.discountEnabled = form.discountEnabled;
    out.discountMode = form.discountMode;
    // An unreadable text counts as 0 before clamping. For the percentages below, "150" becomes 100
    // and "-3" becomes 0.
    out.discountValue = std::clamp(parseFormDecimal(form.discountValue).value_or(0), 0.0, 1e9);
    out.taxPercent = std::clamp(parseFormDecimal(form.taxPercent).value_or(0), 0.0, 100.0);
    out.serviceChargePercent =
        std::clamp(parseFormDecimal(form.serviceChargePercent).value_or(0), 0.0, 100.0);
    // Clamps while still 64 bits wide, so "5000000000" becomes 999999 instead of overflowing int.
    // The fallback 10 equals the value newBusiness starts with.
    out.minStockQuantityAlert = int(
        std::clamp<qint64>(parseFormInteger(form.minStockQuantityAlert).value_or(10), 0, 999999));
    out.syncEnabled = form.syncEnabled;
    // Passing none is allowed: the repository's update then keeps the stored code.
    out.syncCode = syncCode;
    // The hash and its acknowledgement change together, because an earlier confirmation says
    // nothing about a new code.
    out.recoveryCodeHash = newRecoveryHash ? newRecoveryHash : stored.recoveryCodeHash;
    out.recoveryCodeAcknowledgedAt =
        newRecoveryHash ? std::nullopt : stored.recoveryCodeAcknowledgedAt;
    out.createdAt = stored.createdAt;
    return out;
}
