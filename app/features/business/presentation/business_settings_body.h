/*
 * Joins the text inputs of one form with a presenter that holds the other edited values, the busy
 * flags and the rules of the codes. Saving carries a plan from the presenter into an asynchronous
 * run, while switching sync on has its own run, with a step for the recovery code and a dialog.
 * The state queries forward to the presenter, so the widget keeps no second copy of those values.
 * The rest is pointers to inputs and labels, and two layout flags.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/business/domain/entities/discount_mode.h"
#include "features/business/domain/settings/business_settings_form.h"
#include "features/business/presentation/business_settings_presenter.h"
#include "shared/image_file_picker.h"

// Forward declarations are enough here because these types appear only as pointers or references.
// Code that calls into what an accessor returns needs the full header of that type.
struct AppTheme;
class BusyButton;
class OnlineSyncCard;
class ProductImagePreview;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The business settings form of one business. Everything is edited locally and written by
// Save, except switching online sync on, which writes at once. A newer value of the same
// business reaches the form as its stored business without resetting the fields; another
// business gets a new form.
class BusinessSettingsBody : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideLayout = 980;

    // The picker can arrive null: createBusinessSettingsScreen() passes nullptr and the screen
    // hands it on unchanged.
    BusinessSettingsBody(ProviderContainer& container, const BusinessEntity& stored,
                         std::shared_ptr<ImageFilePicker> imagePicker, QWidget* parent = nullptr);

    // The screen compares this id with the selected business to choose between updating this form
    // and replacing it. The reference points into the presenter's stored copy, so it must not
    // outlive the presenter.
    const QString& businessId() const { return presenter_->stored().id; }
    void setStoredBusiness(const BusinessEntity& stored);
    bool isWide() const { return wide_; }

    void _save();
    void _pickLogo(ImagePickerSource source);
    void _removeLogo();
    // The presenter treats the two directions differently: switchSyncOff() only clears state,
    // while beginEnableSync() returns false if an earlier switch-on is still running.
    void _onOnlineSyncToggled(bool on);
    void _regeneratePairingCode();

    // For tests and screenshots.
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QPlainTextEdit* addressField() const { return address_; }
    QComboBox* currencyField() const { return currency_; }
    QLineEdit* taxField() const { return tax_; }
    QLineEdit* serviceChargeField() const { return serviceCharge_; }
    QLineEdit* minStockField() const { return minStock_; }
    QLineEdit* discountValueField() const { return discountValue_; }
    QComboBox* discountModeField() const { return discountMode_; }
    QCheckBox* discountSwitch() const { return discount_; }
    QCheckBox* blockOutOfStockSwitch() const { return blockOutOfStock_; }
    QCheckBox* creditSalesSwitch() const { return creditSales_; }
    OnlineSyncCard* syncCard() const { return syncCard_; }
    BusyButton* saveButton() const { return save_; }
    // The message under the field, or empty.
    QString problemText(BusinessSettingsField field) const;
    std::optional<QString> logoPath() const { return presenter_->logoPath(); }
    bool isSaving() const { return presenter_->isSaving(); }
    bool isEnablingSync() const { return presenter_->isEnablingSync(); }
    // True from the moment recoveryCodeToShow() makes a code until switchSyncOff() or
    // recoveryKept() drops it. A code that planSave() makes for its own plan does not count.
    bool hasPendingRecoveryCode() const { return presenter_->hasPendingRecoveryCode(); }
    BusinessSettingsPresenter* presenter() const { return presenter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct FieldBlock {
        QWidget* block = nullptr;
        QLabel* label = nullptr;
        QLabel* help = nullptr;
        QLabel* error = nullptr;
    };
    FieldBlock addField(QWidget* input, QWidget* parent);
    QBoxLayout* addPair(QWidget* first, QWidget* second);
    // The label pointers are passed by reference, so the call can hand back both labels as well as
    // the checkbox.
    QCheckBox* addSwitch(const char* objectName, QLabel*& title, QLabel*& subtitle);
    void buildLogoSection(const AppTheme& theme, QVBoxLayout* column);
    void buildNameAndPhone(const BusinessSettingsForm& start, QVBoxLayout* column);
    void buildAddress(const BusinessSettingsForm& start, QVBoxLayout* column);
    void buildCurrencyAndTax(const BusinessSettingsForm& start, QVBoxLayout* column);
    void buildServiceChargeAndStockAlert(const BusinessSettingsForm& start, QVBoxLayout* column);
    void buildSwitchesAndDiscount(const BusinessSettingsForm& start, QVBoxLayout* column);
    void buildOnlineSync(QVBoxLayout* column);
    void buildSaveRow(const AppTheme& theme, QVBoxLayout* column);

    // The plan comes by value, so the run has its own copy of the codes chosen when Save began,
    // whatever the presenter changes meanwhile.
    Task<void> runSave(BusinessSettingsPresenter::SavePlan plan);
    Task<void> runEnableSync();
    Task<bool> _ensureRecoveryCodePreparedAndShownIfNeeded();
    Task<void> _persistSyncEnableImmediately();
    QFuture<bool> _showRecoveryCodeDialog(QString code);

    BusinessSettingsForm form() const;
    // A map holds at most one problem per field; a field missing from it has none.
    void showProblems(const std::map<BusinessSettingsField, BusinessSettingsProblem>& problems);
    QString serverBaseUrl() const;
    void retranslate();
    void refresh();
    void applyLayout();

    // Held by reference, so the container must outlive this widget.
    ProviderContainer& container_;
    std::shared_ptr<ImageFilePicker> imagePicker_;
    // This pointer and the widget pointers below have no default value, so the constructor must
    // set them before an accessor reads them.
    BusinessSettingsPresenter* presenter_;

    bool wide_ = false;
    // wide_ alone cannot tell a narrow form from one not laid out yet; this second flag keeps the
    // two apart.
    bool laidOut_ = false;
    QWidget* column_;
    QList<QBoxLayout*> pairs_;
    QLabel* logoLabel_;
    QStackedWidget* logoSquare_;
    ProductImagePreview* logoPreview_;
    BusyButton* galleryButton_;
    QPushButton* cameraButton_;
    QPushButton* removeLogoButton_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QPlainTextEdit* address_;
    QComboBox* currency_;
    QLineEdit* tax_;
    QLineEdit* serviceCharge_;
    QLineEdit* minStock_;
    QCheckBox* blockOutOfStock_;
    QCheckBox* creditSales_;
    QCheckBox* discount_;
    QComboBox* discountMode_;
    QLineEdit* discountValue_;
    FieldBlock nameBlock_, phoneBlock_, addressBlock_, currencyBlock_, taxBlock_, serviceBlock_,
        minStockBlock_, modeBlock_, discountValueBlock_;
    QLabel* blockTitle_;
    QLabel* blockSubtitle_;
    QLabel* creditTitle_;
    QLabel* creditSubtitle_;
    QLabel* discountTitle_;
    QLabel* discountSubtitle_;
    OnlineSyncCard* syncCard_;
    QWidget* saveSpacer_;
    QWidget* saveBox_;
    BusyButton* save_;
};
