#pragma once

#include <QString>

class AppLocalizations;
struct CustomerEntity;

// The name shown for a customer: the walk-in customer, whose stored name is the English one it
// was made with, in the user's language, as the checkout shows it; anyone else as stored.
QString customerDisplayName(const AppLocalizations& texts, const CustomerEntity& customer);
