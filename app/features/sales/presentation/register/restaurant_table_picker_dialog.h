#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "features/tables/domain/entities/restaurant_table_entity.h"
#include "ui/theme/app_theme.h"

class QGridLayout;
class QPushButton;
class QToolButton;

// The picker's height: rows of two tiles (the table count halved, rounded up) × 126 + 248,
// kept between 300 and the screen height less 40, that upper bound itself kept between 300
// and 620.
int restaurantTablePickerHeight(int tableCount, int screenHeight);
// Three columns from 460 of width, else two.
int restaurantTablePickerColumns(int availableWidth);

// The table choice before an order goes to the kitchen: a header band with the title and
// description, the tables as tiles of number and name, and a cancel action. Closes with the
// tapped table, or with none when cancelled or dismissed.
class RestaurantTablePickerDialog : public QDialog {
    Q_OBJECT

public:
    RestaurantTablePickerDialog(const AppTheme& theme, std::vector<RestaurantTableEntity> tables,
                                const QString& title, const QString& description,
                                const QString& cancelText, QWidget* parent);

    const std::optional<RestaurantTableEntity>& chosen() const { return chosen_; }
    QList<QPushButton*> tiles() const { return tiles_; }
    QToolButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    std::vector<RestaurantTableEntity> tables_;
    std::optional<RestaurantTableEntity> chosen_;
    QList<QPushButton*> tiles_;
    QGridLayout* grid_;
    QToolButton* close_;
    QPushButton* cancel_;
    int columns_ = 0;
};

// Opens the picker window-modally, sized for the screen of `parent`, and returns at once;
// `answer` runs once when it has closed.
void pickRestaurantTable(const AppTheme& theme, QWidget* parent,
                         std::vector<RestaurantTableEntity> tables, const QString& title,
                         const QString& description, const QString& cancelText,
                         std::function<void(std::optional<RestaurantTableEntity>)> answer);
