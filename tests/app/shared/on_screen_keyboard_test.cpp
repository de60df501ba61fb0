/*
 * Drives an on-screen keyboard with mouse clicks and then reads back its geometry, labels and
 * painted pixels. The fixture hosts the keyboard in a shown window and lets its four callbacks
 * append to one list, so a test can compare both what was reported and in which order. The theme
 * is applied to the application before the keyboard is built. Positions are measured relative to
 * the keyboard itself, because the buttons sit inside nested widgets.
 */
#include "shared/on_screen_keyboard.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/apply_app_theme.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppTheme(AppTheme::light());
        keyboard = new OnScreenKeyboard(
            [this](const QString& k) { events << k; }, [this] { events << "<backspace>"; },
            [this] { events << "<clear>"; }, [this] { events << "<done>"; });
        auto* column = new QVBoxLayout(&window);
        // Without margins the keyboard gets the full window width, which the width test relies on
        // when it expects 1400 for a 1400 px window.
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch();
        column->addWidget(keyboard);
        window.resize(900, 400);
        window.show();
    }

    // The search is recursive, so keys are found at any depth. A missing key is recorded with
    // EXPECT because the ASSERT macros need a function returning void.
    QPushButton* key(const QString& name) {
        auto* button = keyboard->findChild<QPushButton*>(name);
        EXPECT_NE(button, nullptr) << name.toStdString();
        return button;
    }
    void tap(const QString& name) { QTest::mouseClick(key(name), Qt::LeftButton); }

    // Keys of each row, by their vertical position, in reading order.
    QList<QList<QPushButton*>> rows() {
        // QMap iterates in ascending key order, so the rows come out from top to bottom. Keys
        // belong to one row when their y is exactly equal.
        QMap<int, QList<QPushButton*>> byY;
        for (QPushButton* b : keyboard->findChildren<QPushButton*>())
            byY[b->mapTo(keyboard, QPoint()).y()] << b;
        QList<QList<QPushButton*>> out;
        for (auto& row : byY) {
            // findChildren does not order by position, so each row is sorted by x to read from
            // left to right.
            std::sort(row.begin(), row.end(), [this](QPushButton* a, QPushButton* b) {
                return a->mapTo(keyboard, QPoint()).x() < b->mapTo(keyboard, QPoint()).x();
            });
            out << row;
        }
        return out;
    }

    // Declared before the window, so it is destroyed after the window and the keyboard whose
    // callbacks write to it.
    QStringList events;
    QWidget window;
    OnScreenKeyboard* keyboard = nullptr;
};

}  // namespace

TEST_F(KeyboardTest, KeysReportToTheOwner) {
    for (const char* name :
         {"key_7", "key_A", "key_space", "key_-", "key_backspace", "key_clear", "key_done"})
        tap(QString::fromLatin1(name));
    EXPECT_EQ(events, QStringList({"7", "A", " ", "-", "<backspace>", "<clear>", "<done>"}));
}

TEST_F(KeyboardTest, RowsHoldDigitsCapitalsAndTheHyphenByTheirWidths) {
    const QList<QList<QPushButton*>> all = rows();
    // Fatal on purpose: the indexes into expected, all[3] and all[4] below need five rows.
    ASSERT_EQ(all.size(), OnScreenKeyboard::kRowCount);
    const QStringList expected = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM-", ""};
    for (int r = 0; r < all.size(); ++r) {
        QString characters;
        for (QPushButton* b : all[r]) {
            EXPECT_EQ(b->height(), 48);
            // Longer labels such as Clear, and the empty one of Backspace, are skipped. That is
            // why the fourth row yields 8 characters from 9 keys and the last row yields none.
            if (b->text().size() == 1) characters += b->text();
        }
        EXPECT_EQ(characters, expected[r]) << "row " << r;
    }
    EXPECT_EQ(all[0].size(), 10);
    EXPECT_EQ(all[3].size(), 9);
    // Backspace is twice a letter; Clear and Done twice, Space five times a unit of the last row.
    const QList<QPushButton*>& fourth = all[3];
    // A key of n units also covers the n - 1 gaps of 6 px between them, so width + 6 is n times
    // (letter width + 6). With letters of 80, Backspace is 166: 172 = 2 * 86. The tolerance of 3
    // absorbs rounding to whole pixels.
    EXPECT_NEAR(fourth.last()->width() + 6, 2 * (fourth.first()->width() + 6), 3);
    const QList<QPushButton*>& fifth = all[4];
    ASSERT_EQ(fifth.size(), 3);
    // Clear spans two units, gap included. If it is 194 wide, a unit is 100 and Space should be
    // about 494.
    const double unit = (fifth[0]->width() + 6) / 2.0;
    EXPECT_NEAR(fifth[1]->width() + 6, 5 * unit, 3);
    EXPECT_NEAR(fifth[2]->width() + 6, 2 * unit, 3);
    // Rows are 6 px apart.
    EXPECT_EQ(all[1].first()->mapTo(keyboard, QPoint()).y() -
                  all[0].first()->mapTo(keyboard, QPoint()).y(),
              48 + 6);
}

TEST_F(KeyboardTest, LabelsAndSpokenNames) {
    EXPECT_EQ(key("key_clear")->text(), "Clear");
    EXPECT_EQ(key("key_done")->text(), "Done");
    EXPECT_EQ(key("key_space")->accessibleName(), "Space");
    EXPECT_EQ(key("key_Q")->accessibleName(), "Q");
    EXPECT_EQ(key("key_backspace")->accessibleName(), OnScreenKeyboard::toolkitDeleteLabel());
    EXPECT_EQ(OnScreenKeyboard::toolkitDeleteLabel(), "Delete");
    EXPECT_TRUE(key("key_backspace")->text().isEmpty());

    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    const OnScreenKeyboardTexts fromCatalogue = onScreenKeyboardTexts(*english);
    EXPECT_EQ(fromCatalogue.clear, "Clear");
    EXPECT_EQ(fromCatalogue.space, "Space");
    EXPECT_EQ(fromCatalogue.done, "Done");

    // The texts are given as Clear, Space, Done and last the spoken name of Backspace, which shows
    // no text of its own.
    OnScreenKeyboard german([](const QString&) {}, [] {}, [] {}, [] {},
                            {QStringLiteral("Löschen"), QStringLiteral("Leerzeichen"),
                             QStringLiteral("Fertig"), QStringLiteral("Entfernen")});
    EXPECT_EQ(german.findChild<QPushButton*>("key_clear")->text(), "Löschen");
    EXPECT_EQ(german.findChild<QPushButton*>("key_space")->accessibleName(), "Leerzeichen");
    EXPECT_EQ(german.findChild<QPushButton*>("key_backspace")->accessibleName(), "Entfernen");
}

TEST_F(KeyboardTest, StaysAtMost1000WideAndCentred) {
    window.resize(1400, 400);
    QCoreApplication::processEvents();
    QWidget* board = keyboard->findChild<QWidget*>("onScreenKeyboardBoard");
    EXPECT_EQ(keyboard->width(), 1400);
    EXPECT_EQ(board->width(), OnScreenKeyboard::kMaxWidth);
    // The room left over is split evenly: (1400 - 1000) / 2 = 200.
    EXPECT_EQ(board->x(), 200);

    window.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(board->width(), 700);
}

TEST_F(KeyboardTest, DoneIsTheOnlyPrimaryKey) {
    for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
        // The keyboard is not rebuilt between themes, so its keys must follow the theme applied to
        // the application.
        applyAppTheme(theme);
        SCOPED_TRACE(theme.isLight() ? "light" : "dark");
        for (QPushButton* b : keyboard->findChildren<QPushButton*>()) {
            const QColor expected = b->objectName() == "key_done"
                                        ? theme.colorScheme.primary
                                        : theme.colorScheme.surfaceContainerHigh;
            // Sampled 4 px below the top edge, above the label in the middle of the 48 px key, so
            // the fill is read and not a glyph.
            EXPECT_EQ(hex(pixelAt(b, QPoint(b->width() / 2, 4))), hex(expected))
                << b->objectName().toStdString();
        }
    }
}
