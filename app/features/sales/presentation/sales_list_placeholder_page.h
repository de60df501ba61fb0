#pragma once

#include "shared/placeholder_page.h"

// Stands for the sales history (SalesListScreen) until it exists.
class SalesListPlaceholderPage : public PlaceholderPage {
public:
    explicit SalesListPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
