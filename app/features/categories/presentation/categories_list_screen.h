#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "shared/list_page.h"

class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The current business's categories, sorted by name: add, rename (with a new icon) and
// delete. A side panel from 900 px wide, and a grid of two columns where the room beside it
// allows. The list is live.
class CategoriesListScreen : public ListPage {
    Q_OBJECT
public:
    explicit CategoriesListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* addButton() const { return add_; }
    // The names on the cards, in order.
    QStringList cardNames() const;
    bool showsSidePanel() const;
    int sidePanelWidth() const;
    int gridColumns() const { return columns_; }

    void editCategory(const CategoryEntity& category);
    void confirmDelete(const CategoryEntity& category);
    // The rename or delete dialog on show, or none.
    QDialog* openDialog() const { return dialog_; }

    static QString formatDate(const QDateTime& time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent(const AppTheme& theme);
    void retranslate(const AppLocalizations& t);
    void showBody();
    void rebuildCards();
    void relayout();

    ProviderContainer& container_;
    ListFeed<CategoriesForBusinessFamily> categories_{categoriesForBusinessProvider};
    std::vector<CategoryEntity> sorted_;
    int columns_ = 1;
    bool sidePanel_ = false;
    QString subtitle_;

    QWidget* barTile_;
    QWidget* content_;
    QWidget* side_;
    QLabel* sideHeading_;
    QLabel* sideLine_;
    QLabel* sideCount_;
    QStackedWidget* rightStack_;
    QWidget* empty_;
    QLabel* emptyHeading_;
    QLabel* emptyLine_;
    QScrollArea* scroll_;
    QWidget* cards_;
    QGridLayout* cardsLayout_;
    QPushButton* add_;
    QDialog* dialog_ = nullptr;
};
