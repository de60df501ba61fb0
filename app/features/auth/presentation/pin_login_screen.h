#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "shared/held_keys.h"

class AppInlineErrorText;
class Avatar;
class PinLoginModel;
class QComboBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The lock screen: choose the business (preselected when the device holds only one), tap
// your name among its active staff, type the PIN on the keypad or the keyboard and unlock. A
// correct PIN selects that business app-wide and signs the member in; the session gate then
// shows the shell. A wrong PIN clears the entry and keeps the member selected.
class PinLoginScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideBreakpoint = 900;

    PinLoginScreen(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                   QWidget* parent = nullptr);
    ~PinLoginScreen() override;

    // The gate's list changed. A selection that is still listed stays; with none left (or
    // none made) the only business is preselected; a business that vanished is cleared.
    void setBusinesses(std::vector<BusinessEntity> businesses);

    std::optional<QString> selectedBusinessId() const;
    std::optional<QString> selectedStaffId() const;
    QString pin() const;
    bool isBusy() const;
    PinLoginModel* model() const { return model_; }
    bool isWideLayout() const { return wide_; }
    // The keys typed into the PIN entry since a sign-in that went through was started (a scan
    // sent right after the PIN's Enter), for the page that follows; they are held here no
    // more.
    std::vector<HeldKeys::Key> takeHeldKeys();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void nameEraseKey();
    void drawEraseKey();
    friend struct PinLoginScreenTestAccess;

    static QString _initialsForDisplayName(const QString& displayName);
    static QString _staffRoleLabel(StaffRole role);

    void _login();
    void _clearPin();
    void _backspace();
    void _appendDigit(const QString& digit);
    // True when the key was one of the PIN entry's.
    bool _handlePhysicalKey(QKeyEvent* event);

    void selectBusiness(const std::optional<QString>& businessId);
    void selectStaff(const QString& staffId);
    void backToStaff();
    void bindModel();
    void applyLayout();
    QWidget* buildHeader();
    QWidget* buildBusinessControl();
    QWidget* buildSections();
    void buildPinPage(QVBoxLayout* layout);
    void refresh();
    void refreshHeader();
    void refreshBusinessControl();
    void refreshSection();
    void refreshPinSection();
    void retranslate();
    void focusPinEntry();
    void dropPinFocus();

    ProviderContainer& container_;
    PinLoginModel* model_;
    bool wide_ = false;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* row_ = nullptr;
    QWidget* brandPanel_ = nullptr;
    QWidget* card_ = nullptr;
    // How far the card's shadow reaches past the card on each side.
    QMargins shadowMargins_;
    QStackedWidget* header_ = nullptr;
    QWidget* welcomeHeader_ = nullptr;
    QLabel* welcomeTitle_ = nullptr;
    QLabel* welcomeSubtitle_ = nullptr;
    QWidget* staffHeader_ = nullptr;
    QToolButton* backButton_ = nullptr;
    Avatar* avatar_ = nullptr;
    QLabel* staffName_ = nullptr;
    QLabel* staffRole_ = nullptr;

    QStackedWidget* businessControl_ = nullptr;
    QWidget* businessChip_ = nullptr;
    QLabel* businessChipCaption_ = nullptr;
    QLabel* businessChipName_ = nullptr;
    QWidget* businessPicker_ = nullptr;
    QLabel* businessPickerCaption_ = nullptr;
    QComboBox* businessDropdown_ = nullptr;
    QStringList listedBusinesses_;

    // One page per state of the staff list; each is built once and updated in place.
    QStackedWidget* sections_ = nullptr;
    QWidget* noBusinessPage_ = nullptr;
    QWidget* staffErrorPage_ = nullptr;
    AppInlineErrorText* staffError_ = nullptr;
    std::exception_ptr shownStaffError_;
    QWidget* loadingPage_ = nullptr;
    QWidget* noStaffPage_ = nullptr;
    QLabel* noStaffText_ = nullptr;
    QWidget* staffPage_ = nullptr;
    QLabel* staffLabel_ = nullptr;
    QWidget* staffGrid_ = nullptr;
    QString staffKey_;
    QWidget* pinPage_ = nullptr;
    QLabel* pinLabel_ = nullptr;
    QWidget* pinEntry_ = nullptr;
    HeldKeys* heldKeys_ = nullptr;
    QWidget* keypad_ = nullptr;
    QWidget* eraseKey_ = nullptr;
    QWidget* unlockButton_ = nullptr;
    QWidget* footer_ = nullptr;
};
