#pragma once

#include "shared/placeholder_page.h"

// Stands for the kitchen display (KitchenDisplayScreen) until it exists.
class KitchenDisplayPlaceholderPage : public PlaceholderPage {
public:
    explicit KitchenDisplayPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
