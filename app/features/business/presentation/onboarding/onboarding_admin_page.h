#pragma once

#include <QScrollArea>

#include "features/business/presentation/onboarding/onboarding_kit.h"

class QLineEdit;
struct AppTheme;

namespace onboarding {

// The wizard's last page: the administrator's name and PIN, typed twice.
class AdminPage : public QScrollArea {
public:
    AdminPage(const AppTheme& theme, Translations& tr, QWidget* parent = nullptr);

    QLineEdit* adminName() const { return adminName_; }
    QLineEdit* pin() const { return pin_; }
    QLineEdit* confirmPin() const { return confirmPin_; }

private:
    QLineEdit* adminName_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QLineEdit* confirmPin_ = nullptr;
};

}  // namespace onboarding
