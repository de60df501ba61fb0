#pragma once

#include "core/utils/receipt_data.h"

// English captions as the catalogue gives them.
ReceiptLabels englishReceiptLabels();

// A small receipt: "Corner Shop", two lines, cash, fixed local time Mar 7, 2025 09:05.
ReceiptData sampleReceipt();
