#pragma once

// An amount rounded to two decimals for display and for the amounts the app derives (a balance,
// the halves of a split): the exact value of the double is rounded, halves away from zero, so
// 2.675 (a double just below it) gives 2.67 and 5.125 (exact) gives 5.13. Non-finite values come
// back unchanged.
double roundToCents(double value);
