/*
 * Declares the page for phone, address and the stock rule, reporting switch changes through a
 * callback.
 */
#pragma once

#include <QScrollArea>
#include <functional>

#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "ui/theme/app_theme.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace onboarding {

// The wizard's third page: the optional contact details and the stock rule.
class DetailsPage : public QScrollArea {
public:
    DetailsPage(const AppTheme& theme, bool restaurant, Translations& tr, bool blockSale,
                std::function<void(bool)> onBlockSale, QWidget* parent = nullptr);

    // The accessors lend out widgets that the page's widget tree owns. They are set in the
    // constructor and stay valid while the page lives, so callers must not delete them.
    QLineEdit* phone() const { return phone_; }
    QPlainTextEdit* address() const { return address_; }
    QCheckBox* stockSwitch() const { return stockSwitch_; }

private:
    QLineEdit* phone_ = nullptr;
    QPlainTextEdit* address_ = nullptr;
    QCheckBox* stockSwitch_ = nullptr;
};

}  // namespace onboarding
