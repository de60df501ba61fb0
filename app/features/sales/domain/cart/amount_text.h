#pragma once

#include <QString>

#include "core/utils/cents_rounding.h"

// The decimal amount fields of the cart and of checkout.

// The longest leading part of `text` made of digits, at most one decimal point and further
// digits; whatever follows is dropped (a sign, a letter or a second point cuts the text).
QString filterAmountText(const QString& text);

// The amount as the field first shows it: the shortest decimal that reads back as the same
// number, a whole number with one decimal (5.0); empty for 0 or less.
QString initialAmountText(double amount);

// The field's text as a number; empty text or a lone point is 0.
double parseAmountText(const QString& text);

// A percentage as a label: whole numbers without decimals, else the nearest tenth (a tie
// going to the larger), followed by "%": 10%, 7.5%, 7.3% for 7.25.
QString percentLabel(double percent);
