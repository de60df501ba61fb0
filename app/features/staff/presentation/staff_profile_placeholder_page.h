#pragma once

#include "shared/placeholder_page.h"

// Stands for the signed-in member's profile (StaffProfileScreen) until it exists.
class StaffProfilePlaceholderPage : public PlaceholderPage {
public:
    explicit StaffProfilePlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
