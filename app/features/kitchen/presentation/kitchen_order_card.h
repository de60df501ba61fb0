#pragma once

#include <QFrame>
#include <QSet>
#include <functional>
#include <map>
#include <vector>

#include "features/restaurant/domain/kitchen_order_item.h"
#include "ui/theme/app_theme.h"

class BusyButton;
class KitchenStatusBadge;
class QLabel;
class QVBoxLayout;

// One order of the kitchen display: its header (table and staff chips, "#" and the sale
// number, the time) and one row per item with its quantity, name, status badge and, when the
// card has an action, the button that moves the item to its next status. Compact below 480
// wide: the chips go under the title. The rows turn compact when the window is narrower than
// 600. Its widgets are made once and updated in place: a row stays while its item is listed,
// so a focused button keeps its focus across an update.
// A card may be given its order long before it is looked at: its widgets are made on
// build(), and until then it only keeps the height they are expected to take.
class KitchenOrderCard : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void(const KitchenOrderItem&)>;

    explicit KitchenOrderCard(const AppTheme& theme, QWidget* parent = nullptr);

    // Shows the group; `action` empty: no buttons. Updated only when what it shows changes,
    // and only once built.
    void show(const std::vector<KitchenOrderItem>& group, const QSet<QString>& busy,
              const Action& action, bool compactRows);
    using QFrame::show;

    // Makes the card's widgets, if not made yet.
    void build();
    bool isBuilt() const { return content_ != nullptr; }
    // The height the card takes at `width`: its widgets' once built, else the expected one.
    int heightAt(int width) const;

    bool isCompactHeader() const { return compact_; }
    bool hasCompactRows() const { return compactRows_; }
    QString titleText() const;
    QStringList chipTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* row = nullptr;
        QLabel* quantity = nullptr;
        QLabel* name = nullptr;
        KitchenStatusBadge* badge = nullptr;
        BusyButton* button = nullptr;
        int buttonRtl = -1;  // the direction its arrow was drawn for; none yet
    };

    // Shows the group on the card's widgets, made the first time and updated in place after.
    void rebuild();
    void makeContent();
    void arrangeHeader();
    void updateHeader();
    Row makeRow(const QString& itemId);
    void updateRow(Row& row, const KitchenOrderItem& item);
    void advance(const QString& itemId);
    void showChange();
    int expectedHeight() const;

    AppTheme theme_;
    std::vector<KitchenOrderItem> group_;
    QSet<QString> busy_;
    Action action_;
    bool compact_ = false;
    bool compactRows_ = false;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    int headerCompact_ = -1;  // the arrangement the header's layout holds; none yet
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    QWidget* tableChip_ = nullptr;
    QLabel* tableChipText_ = nullptr;
    QWidget* staffChip_ = nullptr;
    QLabel* staffChipText_ = nullptr;
    QList<QLabel*> chips_;  // the chips shown, in order
    QVBoxLayout* rowsColumn_ = nullptr;
    std::map<QString, Row> rowsById_;
    std::vector<QWidget*> rows_;              // the item rows on screen, in order
    std::map<QString, BusyButton*> buttons_;  // their buttons shown, by item id
};
