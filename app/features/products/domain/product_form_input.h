#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The product form's text rules: how amounts are shown for editing, what the number fields
// keep of what is typed, and how the texts are read on save.
namespace product_form_input {

// A whole number without decimals (12), any other with exactly two (12.50, 0.30).
QString formatAmount(double value);

// The longest leading part made of digits, at most one '.', and more digits: "12.5.3"
// keeps "12.5", "-3" keeps "".
QString filterDecimal(const QString& text);
// The leading digits only.
QString filterDigits(const QString& text);

// The trimmed text as a decimal number; none when it is not one ("", ".", "1e5").
std::optional<double> parseDecimal(const QString& text);
// The trimmed text as a whole number that fits 64 bits; none otherwise.
std::optional<int64_t> parseWholeNumber(const QString& text);

enum class FieldCheck { ok, required, invalid, wholeNumber };
// Price: required, then a decimal number.
FieldCheck checkPrice(const QString& text);
// Stock, checked only when the product is not a service: required, then a whole number.
FieldCheck checkStock(const QString& text, bool isService);
// Name: required after trimming.
FieldCheck checkName(const QString& text);

// The trimmed text, none when empty.
std::optional<QString> optionalText(const QString& text);

}  // namespace product_form_input
