#pragma once

#include <QDialog>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "ui/theme/app_theme.h"

class PinField;
class QLabel;
class QLineEdit;
class BusyButton;
class QPushButton;
class QToolButton;
class LookBlend;

// The role choices of the staff member dialog, as tiles; the flavour decides which roles
// are offered. A stored role that is not offered leaves every tile unselected.
class RolePicker : public QWidget {
    Q_OBJECT

public:
    RolePicker(const AppTheme& theme, bool restaurant, StaffRole selected,
               QWidget* parent = nullptr);
    void setSelected(StaffRole role);
    StaffRole selected() const { return selected_; }
    QToolButton* tileFor(StaffRole role) const;
    const std::vector<StaffRole>& choices() const { return choices_; }
    // How far a tile's look is from unselected (0) to selected (1) at this moment.
    double shownSelection(StaffRole role) const;

    static constexpr int kSelectionMilliseconds = 180;

signals:
    void roleTapped(StaffRole role);

private:
    void refresh();
    void showSelection(size_t tile, double selected);
    QFont fittingLabelFont(const AppTextTheme& type);

    AppColorScheme scheme_;
    // One size for every tile's label: the largest step of the type scale at which each
    // label fits its tile in bold, as it is drawn when chosen.
    QFont labelFont_;
    std::vector<StaffRole> choices_;
    std::vector<QToolButton*> tiles_;
    std::vector<LookBlend*> looks_;
    StaffRole selected_;
};

// Creates a staff account or changes one: display name, role and PIN with confirmation.
// It writes through the staff repository, closes itself on success and reports its own
// warnings and failures as notices of the page below.
class UpsertStaffDialog : public QDialog {
    Q_OBJECT

public:
    UpsertStaffDialog(ProviderContainer& container, QString businessId,
                      std::optional<StaffEntity> member, QWidget* parent);

    void save();
    bool isSaving() const { return saving_; }

    QLineEdit* nameField() const { return name_; }
    PinField* pinField() const { return pin_; }
    PinField* confirmField() const { return confirm_; }
    RolePicker* rolePicker() const { return roles_; }
    BusyButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    StaffRole role() const { return role_; }

private:
    void setSaving(bool saving);
    QWidget* notices() const;

    ProviderContainer& container_;
    QString businessId_;
    std::optional<StaffEntity> member_;
    StaffRole role_;
    bool saving_ = false;
    QLineEdit* name_;
    RolePicker* roles_;
    PinField* pin_;
    PinField* confirm_;
    BusyButton* save_;
    QPushButton* cancel_;
};

// Opens the dialog window-modally over `parent` and returns at once; it deletes itself
// when it closes.
UpsertStaffDialog* openUpsertStaffDialog(ProviderContainer& container, const QString& businessId,
                                         std::optional<StaffEntity> member, QWidget* parent);
