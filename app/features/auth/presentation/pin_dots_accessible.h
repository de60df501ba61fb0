#pragma once

class QWidget;

// Lets assistive technology meet the PIN dots as what they stand for: one focusable text
// field whose content is obscured, named by the screen ("PIN entered: 3 of 8 digits").
// The dots widget keeps the number of typed digits in this property.
void describePinEntryToAssistiveTechnology(QWidget* dots);
inline constexpr const char* kPinFilledProperty = "tallymarPinFilled";
