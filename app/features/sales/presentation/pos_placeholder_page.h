#pragma once

#include "features/auth/presentation/placeholder_page.h"

// Stands for the register (PosScreen) until it exists.
class PosPlaceholderPage : public PlaceholderPage {
public:
    explicit PosPlaceholderPage(ProviderContainer& container, QWidget* parent = nullptr);
};
