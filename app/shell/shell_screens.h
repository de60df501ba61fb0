#pragma once

#include <QWidget>

#include "core/state/provider_container.h"

// The screens of the shell's destinations and of the account menu's profile entry, made
// without arguments of their own. Screens whose real form has not been built yet are plain
// pages naming them.
QWidget* createPosScreen(ProviderContainer& container, QWidget* parent);
QWidget* createProductsListScreen(ProviderContainer& container, QWidget* parent);
QWidget* createSalesListScreen(ProviderContainer& container, QWidget* parent);
QWidget* createDashboardScreen(ProviderContainer& container, QWidget* parent);
QWidget* createOpenOrdersScreen(ProviderContainer& container, QWidget* parent);
QWidget* createKitchenDisplayScreen(ProviderContainer& container, QWidget* parent);
QWidget* createStaffProfileScreen(ProviderContainer& container, QWidget* parent);
