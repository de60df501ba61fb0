#include "shared/pill_chip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "ui/theme/apply_app_theme.h"

namespace {

// A selected pill in a row that gives it only what it asks for keeps its whole bold label,
// in the font the application's style sheet gives buttons, before and after it is shown.
TEST(PillChipTest, ASelectedPillFitsItsBoldLabel) {
    applyAppTheme(AppTheme::light());
    for (const char* label : {"All categories", "Refunded", "Wöchentlich", "كل الفئات"}) {
        SCOPED_TRACE(label);
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* chip = new PillChip(AppTheme::light(), PillChipLook::outlined, "chip", &row);
        chip->setLabel(QString::fromUtf8(label));
        chip->setSelected(true);
        layout->addWidget(chip);
        layout->addStretch(1);
        row.resize(10, 40);
        row.show();
        QApplication::processEvents();
        QFont bold = chip->font();
        bold.setWeight(QFont::Bold);
        // 14 px of padding on each side and a border of 1.
        const int needed = QFontMetrics(bold).horizontalAdvance(chip->text()) + 2 * 14 + 2;
        EXPECT_GE(chip->width(), needed);
    }
}

}  // namespace

namespace {

// Selecting a pill on screen blends it to the primary colour over 180 ms: not at once, and
// all the way in the end.
TEST(PillChipTest, SelectionBlendsItsColoursOver180Milliseconds) {
    applyAppTheme(AppTheme::light());
    QWidget row;
    auto* chip = new PillChip(AppTheme::light(), PillChipLook::outlined, "chip", &row);
    chip->setLabel(QStringLiteral("Today"));
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(chip->shownSelection(), 0.0);
    chip->setSelected(true);
    EXPECT_LT(chip->shownSelection(), 1.0) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return chip->shownSelection() == 1.0; }, 60000));
    EXPECT_TRUE(chip->styleSheet().contains(AppTheme::light().colorScheme.primary.name().mid(1)));
    chip->setSelected(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chip->shownSelection() == 0.0; }, 60000));
}

}  // namespace

namespace {

int boldWidth(const PillChip* chip) {
    QFont bold = chip->font();
    bold.setWeight(QFont::Bold);
    return QFontMetrics(bold).horizontalAdvance(chip->text());
}

// The room inside the padding, as the style gives it to the label.
int contentsWidth(PillChip* chip) {
    QStyleOptionButton option;
    option.initFrom(chip);
    option.text = chip->text();
    return chip->style()->subElementRect(QStyle::SE_PushButtonContents, &option, chip).width();
}

// While a row of pills blends from one selection to the next, every pill keeps its size and
// the room inside its padding holds its label in bold, however little the row offers: each
// step of the blend polishes the pill anew, which must not take the room away.
TEST(PillChipTest, APillKeepsItsSizeAndTheRoomOfItsBoldLabelThroughoutTheBlend) {
    applyAppTheme(AppTheme::light());
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<PillChip*> pills;
    for (const char* label : {"Alle Zeiten", "Letzte 7 Tage", "كل الفئات"}) {
        auto* pill = new PillChip(AppTheme::light(), PillChipLook::outlined, "pill", &row);
        // The label set as plain text, as a screen that translates its pills does.
        pill->setText(QString::fromUtf8(label));
        layout->addWidget(pill);
        pills << pill;
    }
    for (int i = 0; i < pills.size(); ++i) pills[i]->setSelected(i == 0);
    row.resize(40, 40);
    row.show();
    QApplication::processEvents();
    QList<QSize> sizes;
    for (PillChip* pill : pills) sizes << pill->size();
    for (int i = 0; i < pills.size(); ++i) pills[i]->setSelected(i == 1);
    bool blended = false;
    // Every step of the blend is checked, for as long as a busy machine takes to run it.
    const QDeadlineTimer limit(60000);
    while (!blended && !limit.hasExpired()) {
        QTest::qWait(5);
        blended = pills[0]->shownSelection() == 0.0 && pills[1]->shownSelection() == 1.0;
        for (int i = 0; i < pills.size(); ++i) {
            SCOPED_TRACE(pills[i]->text().toStdString());
            EXPECT_EQ(pills[i]->size(), sizes[i]);
            EXPECT_GE(contentsWidth(pills[i]), boldWidth(pills[i]));
        }
    }
    EXPECT_TRUE(blended);
}

}  // namespace
