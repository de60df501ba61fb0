#pragma once

#include <QDialog>
#include <QFrame>
#include <QFuture>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/tables/domain/entities/restaurant_table_entity.h"
#include "features/tables/providers/restaurant_tables_stream_provider.h"
#include "shared/keyed_widget_list.h"
#include "shared/layout_start_text.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// One dining table: its number in a tinted square, the name and "#" and the number, and a
// menu to rename or remove it. A tap renames.
class RestaurantTableTile : public TapCard {
    Q_OBJECT

public:
    enum class TableAction { rename, remove };

    RestaurantTableTile(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const RestaurantTableEntity& table);
    using QFrame::show;

    const RestaurantTableEntity& table() const { return table_; }
    QToolButton* menuButton() const { return menu_; }
    QString nameText() const;
    QString numberText() const;

signals:
    void actionChosen(const RestaurantTableEntity& table, RestaurantTableTile::TableAction action);

private:
    RestaurantTableEntity table_;
    QLabel* square_;
    ElidedLabel* name_;
    QLabel* number_;
    QToolButton* menu_;
};

// The name of a table: Enter or the confirming action close it with the trimmed text, as
// typed, when that is not blank; Cancel, Escape, closing and a tap beside it give none.
class TableNameDialog : public QDialog {
    Q_OBJECT

public:
    // Stores a confirmed name (trimmed, not empty); the dialog closes once it is stored, and
    // stays open with the typed text when storing fails, which `failed` reports.
    using Save = std::function<QFuture<void>(const QString& name)>;
    using Failed = std::function<void(std::exception_ptr)>;

    TableNameDialog(const AppTheme& theme, const std::optional<QString>& initial, QWidget* parent,
                    Save save = {}, Failed failed = {});

    QLineEdit* field() const { return field_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::optional<QString>& name() const { return name_; }

private:
    void submit();

    QLineEdit* field_;
    QPushButton* confirm_;
    QPushButton* cancel_;
    QString text_;
    std::optional<QString> name_;
    Save save_;
    Failed failed_;
    bool saving_ = false;
};

// The dining tables of the current business: the default tables are made once when the
// screen first has a business, then the live list of active tables with add, rename and
// remove.
class RestaurantTablesScreen : public ListPage {
    Q_OBJECT

public:
    explicit RestaurantTablesScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~RestaurantTablesScreen() override;

    void _addTable(const QString& businessId);
    void _renameTable(const RestaurantTableEntity& table);
    void _removeTable(const RestaurantTableEntity& table);

    QList<RestaurantTableTile*> tiles() const;
    int tileColumns() const { return columns_; }
    QWidget* summaryPanel() const { return summary_; }
    QLabel* summaryCount() const { return summaryCount_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* titleIcon() const { return titleIcon_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureDefaults(const QString& businessId);
    void refreshBody();
    void relayout();
    // Asks for a name and stores it with `save`; a refused name keeps the dialog open.
    void _requestName(const std::optional<QString>& initial, TableNameDialog::Save save);
    void report(QFuture<void> write);
    void reportFailure(std::exception_ptr error);

    ProviderContainer& container_;
    std::optional<QFuture<void>> defaultsFuture_;
    bool defaultsDone_ = false;
    std::optional<QString> defaultsError_;
    ListFeed<ActiveRestaurantTablesFamily> tables_{activeRestaurantTablesProvider};
    int columns_ = 1;

    QWidget* titleIcon_;
    QWidget* content_;
    QFrame* summary_;
    QLabel* summaryTitle_;
    QLabel* summaryText_;
    QLabel* summaryCount_;
    QScrollArea* scroll_;
    QWidget* tilesHost_;
    QGridLayout* grid_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    std::unique_ptr<KeyedWidgetList<RestaurantTableTile>> tiles_;
};

QWidget* createRestaurantTablesScreen(ProviderContainer& container, QWidget* parent);
