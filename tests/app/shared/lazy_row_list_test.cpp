/*
 * Drives a list that makes widgets for the rows in sight and hands them on to other rows while
 * scrolling. The fixture puts it under a heading in a scroll area, and rows reach it through a
 * RowsModel that knows each row by its id. Tests change the model or the scroll position, let the
 * layouts settle, and then compare the texts, positions and number of the row widgets.
 */
#include "shared/lazy_row_list.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Row {
    QString id;
    QString text;
};

// A page that scrolls as a whole, with a heading above the list, as the list screens have.
class LazyRowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        scroll.setWidgetResizable(true);
        scroll.resize(400, 600);
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->addWidget(new QLabel(QStringLiteral("Heading")));
        list = new LazyRowList(inner);
        // 8 px between columns and 10 px between lines, as the size checks below rely on.
        list->setSpacing(8, 10);
        list->setRowWidgets(
            [this](QWidget* parent) -> QWidget* {
                // Counts creations over the whole test, unlike madeWidgets(), so widgets made and
                // thrown away again would show up here.
                ++made;
                auto* field = new QLineEdit(parent);
                field->setFixedHeight(40);
                return field;
            },
            [this](QWidget* widget, int row) {
                // Runs again when a widget is given another row or its row changes, so it must set
                // whatever depends on the row.
                static_cast<QLineEdit*>(widget)->setText(model.at(row).text);
            });
        // All rows share one shape, so a widget made for one row can serve another.
        list->setShape([](int) { return QString(); });
        list->setModel(&model);
        column->addWidget(list);
        column->addStretch(1);
        // The scroll area takes ownership of the page, and with it the list.
        scroll.setWidget(inner);
        scroll.show();
        QCoreApplication::processEvents();
    }

    // Ids depend on the index alone, so filling again with another prefix changes the texts but
    // keeps the rows' identity.
    void fill(int count, const QString& prefix = QStringLiteral("Row")) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back({QString::number(i), prefix + QStringLiteral(" %1").arg(i)});
        }
        model.setRows(std::move(rows));
        settle();
    }
    // The layouts asked for by an update, and the scroll range that follows them.
    static void settle() {
        // Handling one layout request can post another, from list to page to scroll range, so a
        // single round may not be enough.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    QStringList shown() const {
        QStringList out;
        for (QLineEdit* field : list->rowWidgetsAs<QLineEdit>()) out << field->text();
        return out;
    }

    QScrollArea scroll;
    RowsModel<Row> model{[](const Row& row) { return row.id; }};
    LazyRowList* list = nullptr;
    int made = 0;
};

TEST_F(LazyRowListTest, TwentyThousandRowsMakeWidgetsOnlyForThoseInSight) {
    fill(20000);
    // 40 high and 10 apart: the list is as tall as every row, though few are widgets.
    EXPECT_EQ(list->height(), 20000 * 40 + 19999 * 10);
    // A viewport 600 high shows about 600 / 50 = 12 rows; 40 leaves room for spare ones yet rules
    // out one widget per row.
    EXPECT_LT(list->madeWidgets(), 40);
    EXPECT_EQ(shown().first(), "Row 0");

    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(shown().last(), "Row 19999");
    EXPECT_FALSE(shown().contains("Row 0"));
    EXPECT_LT(list->madeWidgets(), 40) << "scrolled-away widgets serve the new rows";

    list->scrollToRow(10000);
    // The jump is expected to show its row after one round of events.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown().contains("Row 10000"));
    // The start, the jump to the end and the jump to the middle together must stay below this,
    // which needs reuse.
    EXPECT_LT(made, 80);
}

TEST_F(LazyRowListTest, AnUpdateKeepsTheWidgetOfARowThatStays) {
    fill(50);
    QLineEdit* third = static_cast<QLineEdit*>(list->widgetFor(QStringLiteral("2")));
    ASSERT_NE(third, nullptr);
    third->setFocus();
    fill(50, QStringLiteral("Renamed"));
    // Same id, same widget: a field being edited keeps its focus and cursor while its text is
    // updated in place.
    EXPECT_EQ(list->widgetFor(QStringLiteral("2")), third);
    EXPECT_EQ(third->text(), "Renamed 2");

    // An empty model takes no height and leaves no row widget behind.
    fill(0);
    EXPECT_EQ(list->height(), 0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LazyRowListTest, AGridFillsItsLinesFromTheStartSideInEitherDirection) {
    list->setColumns(2);
    fill(5);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        scroll.setLayoutDirection(direction);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), QStringList({"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
        QWidget* first = list->widgetFor(QStringLiteral("0"));
        QWidget* second = list->widgetFor(QStringLiteral("1"));
        EXPECT_EQ(first->y(), second->y());
        // Two columns share the width left after one gap of 8.
        EXPECT_EQ(first->width(), (list->width() - 8) / 2);
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(first->x(), second->x()) << "the first row stands at the right";
        } else {
            EXPECT_LT(first->x(), second->x());
        }
    }
    // Five rows in two columns make three lines, the last half filled: 3 * 40 + 2 * 10 = 140.
    EXPECT_EQ(list->height(), 3 * 40 + 2 * 10);
}

// After scrolling away and back, widgets handed from row to row stand among the list's children
// in the order of the rows they show, as assistive technology reads them.
TEST_F(LazyRowListTest, ChildrenStandInRowOrderAfterWidgetsAreHandedOver) {
    fill(200);
    // Reads the order of the child objects themselves, while shown() asks the list for its rows;
    // the two must agree.
    const auto childrenInSight = [this] {
        QStringList out;
        for (QObject* child : list->children()) {
            auto* field = qobject_cast<QLineEdit*>(child);
            if (field != nullptr && field->isVisible()) out << field->text();
        }
        return out;
    };
    const QStringList atTop = childrenInSight();
    ASSERT_EQ(atTop, shown());
    // Far enough that the widgets from the top now serve other rows, which is what could upset
    // their order.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum() / 2);
    settle();
    EXPECT_EQ(childrenInSight(), shown());
    scroll.verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(childrenInSight(), atTop);
}

}  // namespace
