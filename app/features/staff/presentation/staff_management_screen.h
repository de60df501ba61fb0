/*
 * Declares the card for one staff member and the page that lists such cards. A card keeps a copy
 * of its member and reports presses by signal; the page decides which members are shown, fills the
 * cards and carries out the requests. The raw widget pointers are set in the constructors and
 * owned through Qt's parent chain.
 */
#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "shared/keyed_widget_list.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class Avatar;
class ManagementPage;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One member of the staff list: avatar, name, role, status and the two actions.
class StaffCard : public QFrame {
    Q_OBJECT

public:
    explicit StaffCard(const AppTheme& theme, QWidget* parent = nullptr);
    // Fills the card and may be called again with another member. The name hides the inherited
    // show(), which the using line below brings back.
    void show(const StaffEntity& member, bool isSelf);
    using QFrame::show;

    // The member last given to show(). The reference is to the card's own copy, which the next
    // show() overwrites.
    const StaffEntity& member() const { return member_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* toggleButton() const { return toggle_; }
    Avatar* avatar() const { return avatar_; }

signals:
    void editRequested(const StaffEntity& member);
    void toggleRequested(const StaffEntity& member);

private:
    // Kept because show() picks the status and icon colours long after construction.
    AppColorScheme scheme_;
    StaffEntity member_;
    Avatar* avatar_;
    QLabel* name_;
    QLabel* role_;
    QLabel* status_;
    QPushButton* edit_;
    QPushButton* toggle_;
};

// The administrator's page for the current business's staff accounts: counts, search and
// the "show disabled" switch, adding and editing through the staff member dialog, enabling
// and disabling after a confirmation. Accounts are never deleted.
class StaffManagementScreen : public ListPage {
    Q_OBJECT

public:
    // In pixels; a width of exactly 980 already counts as wide.
    static constexpr int kWideLayout = 980;

    explicit StaffManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void showAddDialog(const QString& businessId);
    void showEditDialog(const StaffEntity& member);
    // For the signed-in member's own active account this only warns.
    void toggleActive(const StaffEntity& member);

    // What the page shows, for its tests.
    QStringList listedNames() const;
    StaffCard* cardFor(const QString& staffId) const;
    QLineEdit* searchField() const { return search_; }
    QCheckBox* showDisabledSwitch() const { return showDisabled_; }
    ManagementPage* adminPage() const { return page(); }
    bool isWideLayout() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshBody();
    void relayout();

    // Held by reference, so the container must outlive the screen.
    ProviderContainer& container_;
    ListFeed<StaffForBusinessFamily> staff_;
    QString searchText_;
    // Disabled accounts are listed until the switch is turned off.
    bool showDisabledFlag_ = true;
    bool wide_ = false;
    // False until relayout() has placed the panels once; before that wide_ means nothing.
    bool laidOut_ = false;

    QWidget* content_;
    QHBoxLayout* contentRow_;
    QScrollArea* sideScroll_;
    QVBoxLayout* sideColumn_;
    QScrollArea* mainScroll_;
    QVBoxLayout* mainColumn_;
    QFrame* headerPanel_;
    QLabel* headerTitle_;
    QLabel* headerText_;
    QLabel* totalPill_;
    QLabel* activePill_;
    QLabel* disabledPill_;
    QFrame* filterCard_;
    QLineEdit* search_;
    QCheckBox* showDisabled_;
    QFrame* listPanel_;
    QWidget* cardsHost_;
    QGridLayout* cardsGrid_;
    QFrame* empty_;
    QLabel* emptyText_;
    std::unique_ptr<KeyedWidgetList<StaffCard>> cards_;
};

// The new page belongs to `parent`; without one, the caller owns it.
QWidget* createStaffManagementScreen(ProviderContainer& container, QWidget* parent);
