/*
 * Declares the dashboard page and the widgets it is built from: stat cards, the grid that lays
 * them out, and tappable tiles. The screen keeps a reference to the provider container and a
 * pointer to its presenter, plus raw pointers to the widgets its refresh methods have to reach
 * later. Stacked widgets let it swap whole states, one page visible at a time. The column counts
 * and section data are kept as members, so they outlive a single refresh or resize.
 */
#pragma once

#include <QFrame>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/dashboard/presentation/dashboard_destinations.h"
#include "features/dashboard/presentation/dashboard_presenter.h"
#include "features/dashboard/presentation/dashboard_tiles.h"
#include "ui/theme/app_theme.h"

// The types below are used at most through pointers, so declaring them is enough here; a source
// file that calls their members has to include the real headers.
class AppErrorHost;
class AppIconWidget;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class AppInlineErrorText;

// One of the four figures at the top of the dashboard.
class DashboardStatCard : public QFrame {
public:
    using Accent = DashboardAccent;
    DashboardStatCard(const AppTheme& theme, AppIcon icon, QWidget* parent = nullptr);
    // Fills the card from data; it does not make the widget visible.
    void show(const DashboardStatCardData& data);
    using QFrame::show;
    void setTheme(const AppTheme& theme);
    QString valueText() const;
    Accent accent() const { return accent_; }

private:
    void restyle();

    // Held by value, so a later theme change reaches the card only through setTheme().
    AppTheme theme_;
    AppIcon icon_;
    Accent accent_ = Accent::neutral;
    // These four pointers have no default value, so the constructor must set them before anything
    // reads them.
    QLabel* iconLabel_;
    QLabel* title_;
    QLabel* value_;
    QLabel* caption_;
};

// The four stat cards, laid out by the width this area is given; the first at the start
// side, the right in a right-to-left layout.
class DashboardStatGrid : public QWidget {
public:
    explicit DashboardStatGrid(const AppTheme& theme, QWidget* parent = nullptr);
    // The index is not checked: it must lie between 0 and the number of cards minus one.
    DashboardStatCard* card(int index) const { return cards_[size_t(index)]; }
    int columns() const { return columns_; }
    QRect gridRect() const { return gridRect_; }
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<DashboardStatCard*> cards_;
    int columns_ = 1;
    QRect gridRect_;
};

// A tappable surface: icon, title, subtitle and a chevron.
class DashboardTile : public QFrame {
    Q_OBJECT
public:
    DashboardTile(const AppTheme& theme, const DashboardTileData& data, QWidget* parent = nullptr);
    // The reference points into the tile, so copy the data if it must outlive the widget.
    const DashboardTileData& data() const { return data_; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DashboardTileData data_;
};

// The home screen of administrators and managers: today's figures, the outstanding debt
// and the tiles that open every management screen.
class DashboardScreen : public QWidget {
    Q_OBJECT

public:
    DashboardScreen(ProviderContainer& container, DashboardDestinations destinations,
                    QWidget* parent = nullptr);

    DashboardStatGrid* statGrid() const { return stats_; }
    QWidget* debtBanner() const { return banner_; }
    QComboBox* businessSelector() const { return selector_; }
    QPushButton* addBusinessButton() const { return addBusiness_; }
    QList<DashboardTile*> tiles() const;
    // Section titles in display order.
    QStringList sectionTitles() const;
    // Tiles per row of a section's grid (1 or 2).
    int tileColumns() const { return tileColumns_; }
    bool isShowingPlaceholder() const;
    void open(const DashboardTileData& tile);
    void openOutstandingSales();
    DashboardPresenter* presenter() const { return presenter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Qt calls this only for objects on which the screen was installed as an event filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle(const AppTheme& theme);
    void buildNoBusinessPage(const AppTheme& theme);
    void buildAppBar(const AppTheme& theme, QVBoxLayout* column);
    void buildBusinessBar(const AppTheme& theme, QVBoxLayout* column);
    void buildBody(const AppTheme& theme, QVBoxLayout* column);
    void buildDebtBanner(const AppTheme& theme);
    void refresh();
    void refreshBody();
    void refreshBusinessBar();
    void rebuildSections();
    void relayoutByWindow();
    void pushScreen(QWidget* screen);
    QWidget* placeholderFor(const QString& title);

    // A reference, not a copy: the container must outlive the screen.
    ProviderContainer& container_;
    DashboardDestinations destinations_;
    DashboardPresenter* presenter_;
    QString sectionsSignature_;
    // Starts at 0, which is neither of the real values 1 and 2, so it marks a grid not laid out
    // yet.
    int tileColumns_ = 0;
    bool barSideBySide_ = false;

    QStackedWidget* modes_;
    QWidget* placeholder_;
    QLabel* placeholderTitle_;
    QLabel* placeholderText_;
    QLabel* placeholderIcon_;
    QWidget* page_;
    QLabel* barMark_;
    QLabel* title_;
    QLabel* subtitle_;
    QStackedWidget* bar_;
    QWidget* barLoading_;
    QWidget* barError_;
    QWidget* barEmpty_;
    QWidget* barSelector_;
    QLabel* selectorLabel_;
    QFrame* businessField_;
    QComboBox* selector_;
    QPushButton* addBusiness_;
    QStackedWidget* body_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* content_;
    DashboardStatGrid* stats_;
    QFrame* banner_;
    QLabel* bannerIcon_;
    AppIconWidget* bannerChevron_;
    QWidget* bannerGap_;
    QLabel* bannerTitle_;
    QLabel* bannerAmount_;
    QLabel* bannerCaption_;
    QWidget* sectionsHost_;
    QVBoxLayout* sectionsColumn_;
    std::vector<DashboardSectionData> sections_;
    // Plain pointers that do not turn null when a layout is deleted, so the list must be emptied
    // or refilled whenever the sections' layouts are replaced.
    std::vector<QGridLayout*> grids_;
};
