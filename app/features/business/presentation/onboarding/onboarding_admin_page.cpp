/*
 * Builds the administrator step as one scrolling column: header, name, PIN, repeated PIN and a
 * warning that the PIN matters. It checks nothing itself; the wizard reads the three fields
 * through the accessors and validates them on submit. Labels and placeholders are given as
 * functions of the language, so they can be filled again after a switch.
 */
#include "features/business/presentation/onboarding/onboarding_admin_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace onboarding {

AdminPage::AdminPage(const AppTheme& theme, Translations& tr, QWidget* parent)
    : QScrollArea(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(PageHeader(
        theme, AppIcon::adminPanelSettings, emerald(),
        [](const AppLocalizations& t) { return t.administrator(); },
        // The same sentence in every language.
        [](const AppLocalizations&) {
            return QStringLiteral("You'll use this name and PIN to sign in. Add more staff later.");
        },
        tr, content));
    adminName_ = new QLineEdit;
    adminName_->setObjectName(QStringLiteral("onboardingAdminName"));
    column->addWidget(fieldBox(
        theme, adminName_, AppIcon::person, [](const AppLocalizations& t) { return t.yourName(); },
        tr, content));
    pin_ = new QLineEdit;
    pin_->setObjectName(QStringLiteral("onboardingPin"));
    confirmPin_ = new QLineEdit;
    confirmPin_->setObjectName(QStringLiteral("onboardingConfirmPin"));
    // Both PIN fields get the same masking, keyboard hints and input filter. If only one were
    // filtered, the two could hold different text after the same typing.
    for (QLineEdit* field : {pin_, confirmPin_}) {
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
        filterPinInput(field);
    }
    addVisibilityToggle(theme.colorScheme, pin_, QStringLiteral("onboardingPinVisibility"));
    addVisibilityToggle(theme.colorScheme, confirmPin_,
                        QStringLiteral("onboardingConfirmPinVisibility"));
    // Enter walks from the name to the PIN to its confirmation. The last field's Enter is left
    // unconnected here, because the wizard ties it to its submit.
    connect(adminName_, &QLineEdit::returnPressed, this, [this] { pin_->setFocus(); });
    connect(pin_, &QLineEdit::returnPressed, this, [this] { confirmPin_->setFocus(); });
    column->addWidget(fieldBox(
        theme, pin_, AppIcon::lock, [](const AppLocalizations& t) { return t.pin4To8Digits(); }, tr,
        content));
    column->addWidget(fieldBox(
        theme, confirmPin_, AppIcon::lock, [](const AppLocalizations& t) { return t.confirmPin(); },
        tr, content));
    // Placeholders are not part of the boxes' label functions, so they are registered separately.
    // The callback uses the fields through `this`, so it must not be run once the page is gone.
    tr.add([this](const AppLocalizations& t) {
        adminName_->setPlaceholderText(t.eGJohnSmith());
        pin_->setPlaceholderText(t.pinLengthHint());
        confirmPin_->setPlaceholderText(t.reEnterPin());
    });
    column->addWidget(noteBox(
        theme, AppIcon::shield, amber(),
        [](const AppLocalizations& t) { return t.rememberYourPinItCannotBeRecoveredWithoutYour(); },
        tr, content, QStringLiteral("onboardingPinWarning")));
    column->addStretch();
    makeScrollingPage(this, content, QStringLiteral("onboardingAdminPinPage"));
}

}  // namespace onboarding
