#pragma once

#include "shared/placeholder_page.h"

// Stands for the dashboard (DashboardScreen) until it exists.
class DashboardPlaceholderPage : public PlaceholderPage {
public:
    explicit DashboardPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
