#pragma once

#include <QString>
#include <map>
#include <optional>

#include "features/business/domain/entities/business_entity.h"
#include "features/business/domain/entities/discount_mode.h"

// The business settings form as the user edits it: texts as typed and the switches, filled
// from the stored business, checked, and turned back into the business that Save stores.

// A percentage as the form shows it: the integer for a whole number (15), else one decimal
// (12.5; 12.34 shows as 12.3).
QString percentFieldText(double percent);
// The discount value as the form shows it: the shortest text that reads back as the same
// number, with ".0" after a whole number (5.0, 12.5).
QString discountFieldText(double value);

struct BusinessSettingsForm {
    QString name;
    QString phone;
    QString address;
    QString currency;
    QString taxPercent;
    QString serviceChargePercent;
    QString minStockQuantityAlert;
    QString discountValue;
    bool blockOutOfStock = false;
    bool allowCreditSales = false;
    bool discountEnabled = false;
    DiscountMode discountMode = DiscountMode::seller;
    std::optional<QString> logoPath;
    bool syncEnabled = false;

    // The form at its start: zero percentages and a zero discount show empty.
    static BusinessSettingsForm of(const BusinessEntity& stored);
};

enum class BusinessSettingsField { name, currency, minStockQuantityAlert, discountValue };
enum class BusinessSettingsProblem { required, invalidValue };

// The fields that stop a Save, with what is wrong; empty when the form may be saved. The
// discount value is checked only while the discount is on and its mode is not "seller".
std::map<BusinessSettingsField, BusinessSettingsProblem> validateBusinessSettings(
    const BusinessSettingsForm& form);

// A number text of the form: none when it is not a finite decimal.
std::optional<double> parseFormDecimal(const QString& text);

// The business Save writes: the stored one with the form's values, numbers read leniently
// (0, or 10 for the stock alert, when a text is not a number) and clamped (tax and service
// charge to 0..100, discount to 0..1,000,000,000, stock alert to 0..999,999), blank phone and
// address as none, the currency upper-cased. With a recovery hash given it replaces the
// stored one and the acknowledgement is cleared until the user confirms keeping the code.
BusinessEntity businessFromSettings(const BusinessEntity& stored, const BusinessSettingsForm& form,
                                    const std::optional<QString>& syncCode,
                                    const std::optional<QString>& newRecoveryHash);
