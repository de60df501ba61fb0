#pragma once

#include <vector>

#include "layout_checks.h"

class QWidget;

// The cards of the lists that paint their cards themselves (the products list, the sales
// list, the register's products, the kitchen's served orders), read through each card's own
// geometry: parts outside the card, texts wider than their part, and in a right-to-left
// layout the first part on the left. Widget checks see none of this: the texts are painted.
std::vector<LayoutFinding> paintedCardFaults(QWidget* root);
