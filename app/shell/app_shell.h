#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/state/provider_container.h"
#include "shell/app_destination.h"
#include "ui/theme/app_theme.h"
class QHBoxLayout;
class QVBoxLayout;

// Shows one destination's screen at a time, with a side rail when the window is at least 700
// wide and a bottom navigation bar below that. Only the selected screen exists.
class AppShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRailBreakpoint = 700;

    AppShell(ProviderContainer& container, std::vector<AppDestination> destinations,
             QWidget* parent = nullptr);
    ~AppShell() override;

    // A new list keeps the selected index unless it is past the end, then the first comes up.
    void setDestinations(std::vector<AppDestination> destinations);
    const std::vector<AppDestination>& destinations() const { return destinations_; }
    int selectedIndex() const { return selectedIndex_; }
    void selectIndex(int index);
    bool usesRail() const { return rail_; }
    QWidget* currentScreen() const { return screen_; }
    // The More sheet while it is open.
    QDialog* moreSheet() const { return sheet_; }

    // "7", "99", "99+"; empty for no badge.
    static QString badgeText(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showMoreDestinations();
    void applyLayout(bool force = false);
    void rebuildNavigation();
    void updateNavigationChecks();
    void fitRailWidth();
    void showSelectedScreen(bool rebuild);
    int windowWidth() const;

    AppTheme theme_;
    ProviderSubscription themeSubscription_;
    std::vector<AppDestination> destinations_;
    int selectedIndex_ = 0;
    bool rail_ = false;
    QPointer<QWidget> screen_;
    QString screenKey_;
    QWidget* railPanel_ = nullptr;
    QWidget* railDivider_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QPointer<QDialog> sheet_;
    QPointer<QWidget> watchedWindow_;
};
