/*
 * Shows one of three pages in a stack: a refusal, a note that no business is selected, or the
 * settings form. Changes of the signed-in staff member, the effective business or the language all
 * lead to refresh(), which reads the current values again and picks the page. The form is created
 * on first need and kept while the business id stays the same, so its edits survive updates and a
 * temporary switch to another page.
 */
#include "features/business/presentation/business_settings_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "features/auth/providers/staff_session_providers.h"
#include "features/business/presentation/business_settings_body.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

BusinessSettingsScreen::BusinessSettingsScreen(ProviderContainer& container,
                                               std::shared_ptr<ImageFilePicker> imagePicker,
                                               QWidget* parent)
    : QWidget(parent), container_(container), imagePicker_(std::move(imagePicker)) {
    setObjectName(QStringLiteral("businessSettingsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(container_.read(appThemeProvider), this);
    root->addWidget(page_);
    modes_ = new QStackedWidget(page_);
    auto* refusedHost = new QWidget(modes_);
    auto* refusedColumn = new QVBoxLayout(refusedHost);
    refusedColumn->setContentsMargins(24, 24, 24, 24);
    // The message labels start empty because refresh() sets their texts, at the end of the
    // constructor and after each language change.
    refused_ = makeCentredMessage(container_.read(appThemeProvider), QString(), refusedHost,
                                  QStringLiteral("businessSettingsRefusedText"));
    refusedColumn->addWidget(refused_);
    // This page must be added first: refresh() and messageText() address it as index 0, since the
    // stack holds the host and not the label itself.
    modes_->addWidget(refusedHost);
    noBusiness_ = makeCentredMessage(container_.read(appThemeProvider), QString(), modes_,
                                     QStringLiteral("businessSettingsNoBusinessText"));
    modes_->addWidget(noBusiness_);
    bodyHost_ = new QWidget(modes_);
    (new QVBoxLayout(bodyHost_))->setContentsMargins(0, 0, 0, 0);
    modes_->addWidget(bodyHost_);
    page_->setBody(modes_);

    // The callbacks ignore the values they are given, as refresh() needs both providers at once to
    // choose the page.
    authSubscription_ = container_.listen(signedInStaffProvider,
                                          [this](const std::optional<StaffEntity>*,
                                                 const std::optional<StaffEntity>&) { refresh(); });
    businessSubscription_ = container_.listen(
        effectiveBusinessProvider, [this](const std::optional<BusinessEntity>*,
                                          const std::optional<BusinessEntity>&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void BusinessSettingsScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    page_->setTitle(t.businessSettings());
    refused_->setText(t.onlyAdministratorsCanManageStoreSettings());
    noBusiness_->setText(t.noBusinessSelected());
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    switch (businessSettingsModeFor(container_.read(signedInStaffProvider), business)) {
        case BusinessSettingsMode::refused:
            modes_->setCurrentIndex(0);
            // Returning early leaves an existing form alive but hidden. If the same business comes
            // back, its unsaved edits are still there.
            return;
        case BusinessSettingsMode::noBusiness:
            modes_->setCurrentWidget(noBusiness_);
            return;
        case BusinessSettingsMode::form:
            break;
    }
    // Form mode implies that a business is present, so it can be dereferenced from here on. Going
    // from id "a" to "b" deletes the form, and the null pointer makes the next step build a new
    // one; "a" to "a" only updates it.
    if (body_ != nullptr && body_->businessId() != business->id) {
        delete body_;
        body_ = nullptr;
    }
    if (body_ == nullptr) {
        body_ = new BusinessSettingsBody(container_, *business, imagePicker_, bodyHost_);
        bodyHost_->layout()->addWidget(body_);
    } else {
        body_->setStoredBusiness(*business);
    }
    modes_->setCurrentWidget(bodyHost_);
}

// Gives null while a message page is in front, even if a hidden form still exists.
BusinessSettingsBody* BusinessSettingsScreen::body() const {
    return modes_->currentWidget() == bodyHost_ ? body_ : nullptr;
}

QString BusinessSettingsScreen::messageText() const {
    if (modes_->currentIndex() == 0) return refused_->text();
    if (modes_->currentWidget() == noBusiness_) return noBusiness_->text();
    // Empty means that the form is showing.
    return QString();
}

QWidget* createBusinessSettingsScreen(ProviderContainer& container, QWidget* parent) {
    // The screen gets no image picker here. With a parent, Qt deletes the screen along with it;
    // without one, the caller owns it.
    return new BusinessSettingsScreen(container, nullptr, parent);
}
