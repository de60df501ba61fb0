/*
 * Declares the page that collects the business's name and currency, handing currency picks to a
 * callback and its inputs to outside code through accessors.
 */
#pragma once

#include <QScrollArea>
#include <functional>

#include "features/business/presentation/onboarding/onboarding_kit.h"

class QComboBox;
class QLabel;
class QLineEdit;
struct AppTheme;

namespace onboarding {

// The wizard's second page: the business's name and its currency.
class BusinessPage : public QScrollArea {
public:
    BusinessPage(const AppTheme& theme, bool restaurant, Translations& tr, const QString& currency,
                 std::function<void(const QString&)> onCurrency, QWidget* parent = nullptr);

    // These widgets belong to the page's widget tree: callers must not delete them or use them
    // after the page.
    QLineEdit* name() const { return name_; }
    QLabel* nameError() const { return nameError_; }
    QComboBox* currency() const { return currency_; }

private:
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QComboBox* currency_ = nullptr;
};

}  // namespace onboarding
