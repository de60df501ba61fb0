#pragma once

#include <QString>

// An amount as the sales exports write it into CSV: exactly two decimals after a point, no
// grouping, no currency, "-" only before a value below zero (a sum that comes out as
// negative zero is written 0.00).
QString csvAmount(double amount);
