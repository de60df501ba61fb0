#pragma once

#include "shared/placeholder_page.h"

// Stands for the catalogue screen (ProductsListScreen) until it exists.
class ProductsListPlaceholderPage : public PlaceholderPage {
public:
    explicit ProductsListPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
