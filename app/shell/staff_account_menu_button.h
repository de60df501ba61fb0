#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "core/state/provider_container.h"
class QToolButton;

// The account menu of the main screens' app bars: who is signed in, their profile, sign out.
// Takes no space while nobody is signed in.
class StaffAccountMenuButton : public QWidget {
    Q_OBJECT

public:
    enum class StaffAccountAction { profile, signOut };

    explicit StaffAccountMenuButton(ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffAccountMenuButton() override;

    QToolButton* button() const { return button_; }
    // The popup while it is open.
    QMenu* menu() const { return menu_; }
    void openMenu();

private:
    void refresh();
    void choose(StaffAccountAction action);

    ProviderContainer& container_;
    QToolButton* button_;
    QPointer<QMenu> menu_;
    ProviderSubscription authSubscription_;
};
