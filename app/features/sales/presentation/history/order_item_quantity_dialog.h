#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
struct AppTheme;

// Asks for a placed item's new quantity: a whole number above 0, or 0 through "Remove line"
// when removal is allowed; none when closed otherwise. The dialog is "orderItemQuantityDialog".
void askOrderItemQuantity(const AppTheme& theme, QWidget* parent, int64_t quantity,
                          bool removalAllowed, std::function<void(std::optional<int64_t>)> answer);
