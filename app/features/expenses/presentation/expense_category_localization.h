#pragma once

#include <QString>
#include <array>

class AppLocalizations;

// The stored names of the fixed expense categories, in the order of the category choice.
// An expense stores one of them, or the text typed under "Other".
inline const std::array<QString, 8> expenseCategoryNames = {
    QStringLiteral("Rent"),        QStringLiteral("Utilities"),
    QStringLiteral("Salaries"),    QStringLiteral("Inventory & Supplies"),
    QStringLiteral("Transport"),   QStringLiteral("Marketing"),
    QStringLiteral("Maintenance"), QStringLiteral("Other")};

// The label of a fixed category (exact, case-sensitive match) in the user's language; any
// other name unchanged.
QString localizedExpenseCategory(const AppLocalizations& texts, const QString& name);
