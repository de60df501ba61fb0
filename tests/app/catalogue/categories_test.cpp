/*
 * Drives the categories screen, its dialogs for a new, renamed or deleted category, and the icon
 * picker, and compares what is shown with the rows left in the database. mountCategories() comes
 * first; editCategory() or confirmDelete() then opens a dialog, and answer() presses one of its
 * buttons. Saving reaches the table and the cards asynchronously, so the tests pump until a
 * notice, a row count or a card shows the change. The layout tests mount the screen at several
 * widths and languages and measure its widgets.
 */
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "catalogue_fixture.h"
#include "features/categories/presentation/category_icon_picker.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "shared/category_icon.h"
#include "shared/layout_start_text.h"
#include "support/ui/cut_texts.h"
#include "support/ui/layouts_settled.h"

namespace {

class CategoriesTest : public CatalogueFixture {
protected:
    CategoriesListScreen* mountCategories(int width = 1280, int height = 800) {
        categoriesScreen = std::make_unique<CategoriesListScreen>(*container);
        categoriesScreen->resize(width, height);
        categoriesScreen->show();
        // Waiting for the provider's value and not for cards lets an empty table end the wait too.
        EXPECT_TRUE(pumpUntil([this] {
            return container->read(categoriesForBusinessProvider(business)).hasValue();
        }));
        // The provider can have its value before the screen has rebuilt itself. This runs the
        // updates already queued; a test that needs the cards still pumps for cardNames().
        QCoreApplication::processEvents();
        return categoriesScreen.get();
    }
    // Needs a loaded provider with at least one category, since front() is not checked. Reading it
    // anew before each edit gives the dialog the name and icon the provider holds now.
    CategoryEntity only() {
        auto list = container->read(categoriesForBusinessProvider(business));
        return list.value().front();
    }
    void answer(const char* button) {
        QDialog* dialog = categoriesScreen->openDialog();
        ASSERT_NE(dialog, nullptr);
        // The button is found by its object name, which must exist in the open dialog: the result
        // is used unchecked.
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    int64_t count() { return scalar("SELECT COUNT(*) FROM categories"); }
};

}  // namespace

TEST_F(CategoriesTest, ListsByCodeUnitNameWithTheirCreationDates) {
    addBusiness();
    addCategory(QStringLiteral("cherry"));
    addCategory(QStringLiteral("apple"));
    addCategory(QStringLiteral("Banana"));
    mountCategories();
    // By code unit capitals come first: B is 66, a is 97, c is 99. An order by language rules
    // would put apple before Banana.
    EXPECT_EQ(categoriesScreen->cardNames(), (QStringList{"Banana", "apple", "cherry"}));
    // Month and day are padded to two digits, and the time of day is dropped.
    EXPECT_EQ(CategoriesListScreen::formatDate(QDateTime(QDate(2025, 3, 5), QTime(10, 0))),
              "2025-03-05");
}

TEST_F(CategoriesTest, SidePanelAndGridFollowTheWidth) {
    addBusiness();
    addCategory(QStringLiteral("Tea"));
    // One pixel below the first width that has the side panel, which is 900 in the table below.
    mountCategories(899);
    EXPECT_FALSE(categoriesScreen->showsSidePanel());
    // At 1100 the panel leaves 800, yet one column is expected, because further spacing comes off
    // before the 760 is compared. At 1200 the wider panel leaves 840 where 1199 left 899, and that
    // still gives two columns.
    struct Case {
        int width, panel, columns;
    };
    // Two columns once the room right of the panel reaches 760.
    for (const Case& c :
         {Case{900, 300, 1}, Case{1100, 300, 1}, Case{1199, 300, 2}, Case{1200, 360, 2}}) {
        categoriesScreen->resize(c.width, 800);
        QCoreApplication::processEvents();
        EXPECT_TRUE(categoriesScreen->showsSidePanel()) << c.width;
        EXPECT_EQ(categoriesScreen->sidePanelWidth(), c.panel) << c.width;
        EXPECT_EQ(categoriesScreen->gridColumns(), c.columns) << c.width;
    }
}

// The add button floats in the bottom corner at the end side: the right, and the left once the
// layout turns right to left, as the products list's does.
TEST_F(CategoriesTest, TheAddButtonFollowsTheEndSideOfTheLayout) {
    addBusiness();
    addCategory(QStringLiteral("Tea"));
    mountCategories(1280, 800);
    QPushButton* add = categoriesScreen->addButton();
    const QWidget* page = add->parentWidget();
    // QRect::right() is the last pixel inside, left + width - 1. On a page 1280 wide, a gap of 16
    // puts it at 1280 - 1 - 16 = 1263.
    EXPECT_EQ(add->geometry().right(), page->width() - 1 - 16);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    // The left edge counts from 0, so here the gap is the coordinate itself.
    EXPECT_EQ(add->geometry().left(), 16);
    EXPECT_EQ(add->geometry().bottom(), page->height() - 1 - 16);
}

TEST_F(CategoriesTest, TheNewCategoryDialogChecksTheNameAndCreatesOncePerPress) {
    addBusiness();
    mountCategories();
    categoriesScreen->addButton()->click();
    NewCategoryDialog* dialog = categoriesScreen->findChild<NewCategoryDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("   "));
    // The name is checked within submit() itself, so the error is there without pumping and no
    // creation has begun.
    dialog->submit();
    EXPECT_EQ(dialog->nameError(), "Enter a name");
    EXPECT_FALSE(dialog->isCreating());
    // Enter in an empty name asks for one and keeps the dialog open.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // A rejected dialog has the result 0 too, so the visibility is checked with it: together they
    // show that Enter neither accepted nor closed the dialog.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(dialog->nameError(), "Enter a name");
    dialog->nameField()->setText(QStringLiteral(" Drinks "));
    dialog->picker()->tile(QStringLiteral("coffee"))->click();
    // No events run between the two calls, so the second one meets a creation still under way and
    // must not start another.
    dialog->submit();
    dialog->submit();
    // The dialog deletes itself once it has closed: watch it through a guard.
    const QPointer<NewCategoryDialog> first(dialog);
    // The row can be in the table before the dialog has closed. Waiting for both keeps the first
    // dialog from being taken for the second one below.
    ASSERT_TRUE(pumpUntil([&] { return count() == 1 && (!first || !first->isVisible()); }));
    EXPECT_EQ(count(), 1);
    // The spaces typed around the name are not stored.
    EXPECT_EQ(text("SELECT name || '/' || icon_name FROM categories"), "Drinks/coffee");

    // The same name again makes a second category of that name.
    categoriesScreen->addButton()->click();
    // findChild() may still return the first dialog while it waits to be deleted, so only a
    // visible one counts.
    ASSERT_TRUE(pumpUntil([&] {
        dialog = categoriesScreen->findChild<NewCategoryDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->nameField()->setText(QStringLiteral("Drinks"));
    dialog->submit();
    ASSERT_TRUE(pumpUntil([&] { return count() == 2; }));
    // No tile was pressed in the second dialog, so its row gets the default icon; the first row
    // has 'coffee'.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM categories WHERE icon_name = 'restaurant'"), 1);
}

TEST_F(CategoriesTest, RenameChangesOnlyWhatDiffersAndDeleteLeavesTheEmptyState) {
    addBusiness();
    addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
    mountCategories();
    // The provider's value alone does not mean that the cards have been built.
    ASSERT_TRUE(pumpUntil([this] { return !categoriesScreen->cardNames().isEmpty(); }));

    // Trimmed, the typed name equals the stored one and the icon is untouched, so Save finds no
    // difference.
    categoriesScreen->editCategory(only());
    categoriesScreen->openDialog()
        ->findChild<QLineEdit*>(QStringLiteral("renameField"))
        ->setText(QStringLiteral("  Drinks  "));
    answer("renameSave");
    QCoreApplication::processEvents();
    EXPECT_EQ(noticeIn(categoriesScreen.get()), "") << "nothing changed, nothing said";

    // Now the icon alone differs; the expected "Drinks/cake" shows that the name was kept.
    categoriesScreen->editCategory(only());
    categoriesScreen->openDialog()->findChild<CategoryIconPicker*>()->tile("cake")->click();
    answer("renameSave");
    ASSERT_TRUE(
        pumpUntil([this] { return noticeIn(categoriesScreen.get()) == "Category updated"; }));
    EXPECT_EQ(text("SELECT name || '/' || icon_name FROM categories"), "Drinks/cake");

    categoriesScreen->editCategory(only());
    categoriesScreen->openDialog()
        ->findChild<QLineEdit*>(QStringLiteral("renameField"))
        ->setText(QStringLiteral("   "));
    answer("renameSave");
    // The notice of the icon change may still be up, so the stored name is checked here and not
    // the notice.
    EXPECT_EQ(text("SELECT name FROM categories"), "Drinks") << "a blank name changes nothing";

    // Cancel is tried first on the same category: the count has to stay 1 before the confirmed
    // deletion takes it to 0.
    categoriesScreen->confirmDelete(only());
    answer("dialogCancel");
    EXPECT_EQ(count(), 1);
    categoriesScreen->confirmDelete(only());
    answer("deleteConfirm");
    ASSERT_TRUE(
        pumpUntil([this] { return noticeIn(categoriesScreen.get()) == "Category deleted"; }));
    EXPECT_EQ(count(), 0);
    // The notice and the emptied list need not arrive together, so the cards are waited for before
    // the empty state is checked.
    ASSERT_TRUE(pumpUntil([this] { return categoriesScreen->cardNames().isEmpty(); }));
    EXPECT_TRUE(
        categoriesScreen->findChild<QWidget*>(QStringLiteral("categoriesEmpty"))->isVisible());
}

// A keyboard user renames from the card's own button: the name typed over and Enter saves it,
// as the Save button does, and never falls to Cancel.
TEST_F(CategoriesTest, EnterInTheRenameDialogSavesTheTypedName) {
    addBusiness();
    addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
    mountCategories();
    ASSERT_TRUE(pumpUntil([this] { return !categoriesScreen->cardNames().isEmpty(); }));
    QTest::mouseClick(categoriesScreen->findChild<QToolButton*>(QStringLiteral("categoryRename")),
                      Qt::LeftButton);
    // The dialog may be deleted once it has closed. The guard then turns null, which the last
    // check accepts as closed.
    const QPointer<QDialog> dialog = categoriesScreen->openDialog();
    ASSERT_NE(dialog, nullptr);
    // Keyboard focus belongs to the active window; until the dialog is active, focusWidget() would
    // not give the field.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 20000));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("renameField"));
    // Nothing here sets the focus: the dialog has to put it in the name field by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, 20000));
    // Selects the old name, so that the typed text replaces it and is not added to it.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Cold drinks"));
    // Sent to whatever has the focus, as a real key press is, so a focus that had moved to a
    // button would show in the result.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(
        pumpUntil([this] { return noticeIn(categoriesScreen.get()) == "Category updated"; }));
    EXPECT_EQ(text("SELECT name FROM categories"), "Cold drinks");
    EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
}

TEST_F(CategoriesTest, IconsComeFromTheExactKeyAndThePickerHoldsNoSelection) {
    EXPECT_EQ(categoryAppIcon(QString("coffee")), AppIcon::coffee);
    for (const std::optional<QString>& key :
         {std::optional<QString>(QString("Coffee")), std::optional<QString>(QString()),
          std::optional<QString>()}) {
        // A key in the wrong case, an empty key and no key at all each fall back to the restaurant
        // icon.
        EXPECT_EQ(categoryAppIcon(key), AppIcon::restaurant);
    }
    EXPECT_EQ(categoryIconKeys().size(), 12);
    QString reported;
    // An unknown key leaves all tiles unchecked: the fallback icon is not shown as if it were the
    // selection.
    CategoryIconPicker picker(
        AppTheme::light(), QStringLiteral("unknown"), [&](const QString& k) { reported = k; },
        QStringLiteral("Category icon"));
    for (const QString& key : categoryIconKeys()) EXPECT_FALSE(picker.tile(key)->isChecked());
    picker.tile(QStringLiteral("fast_food"))->click();
    EXPECT_EQ(reported, "fast_food");
    // The owner's callback here only notes the key. Without a setSelectedKey() in return, the
    // pressed tile must not stay checked.
    EXPECT_FALSE(picker.tile(QStringLiteral("fast_food"))->isChecked())
        << "the owner passes the selection back";
    // The underscore of the key is read out as a space.
    EXPECT_EQ(picker.tile(QStringLiteral("fast_food"))->accessibleName(), "fast food");
}

// Choosing an icon blends the tiles' colours over 150 ms: the new tile is not filled at once,
// both tiles end in their new look, and neither the tiles nor the grid change size meanwhile.
TEST_F(CategoriesTest, ChoosingAnIconBlendsTheTilesOver150Milliseconds) {
    setMotionEnabled(true);
    const AppColorScheme& c = AppTheme::light().colorScheme;
    // Declared before the picker is built because the callback captures it by reference. It must
    // be set before the first click, as the callback passes the choice back through it.
    CategoryIconPicker* picker = nullptr;
    auto owned = std::make_unique<CategoryIconPicker>(
        AppTheme::light(), QStringLiteral("restaurant"),
        [&](const QString& key) { picker->setSelectedKey(key); }, QStringLiteral("Category icon"));
    picker = owned.get();
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    QToolButton* cake = picker->tile(QStringLiteral("cake"));
    QToolButton* restaurant = picker->tile(QStringLiteral("restaurant"));
    // The two looks at rest are kept to compare with later: after the blend the tiles must have
    // exchanged them.
    const QString restingCake = cake->styleSheet();
    const QString selectedRestaurant = restaurant->styleSheet();
    const QSize pickerSize = picker->size();
    const QSize tileSize = cake->size();

    cake->click();
    EXPECT_TRUE(cake->isChecked());
    // 0 is the look of an unselected tile and 1 that of the selected one. Right after the click
    // cake has not reached 1, nor restaurant 0, although cake already counts as checked.
    EXPECT_LT(picker->shownSelection(QStringLiteral("cake")), 1.0) << "not at once";
    EXPECT_GT(picker->shownSelection(QStringLiteral("restaurant")), 0.0) << "not at once";
    EXPECT_FALSE(cake->styleSheet().contains(c.primaryContainer.name(QColor::HexArgb)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Checked at each poll, so a size that jumps during the blend and returns by its end
            // fails too.
            EXPECT_EQ(cake->size(), tileSize);
            EXPECT_EQ(picker->size(), pickerSize);
            // Compared exactly: the blend has to land on its end values, not merely come near
            // them.
            return picker->shownSelection(QStringLiteral("cake")) == 1.0 &&
                   picker->shownSelection(QStringLiteral("restaurant")) == 0.0;
        },
        60000));
    EXPECT_EQ(cake->styleSheet(), QString(selectedRestaurant));
    EXPECT_EQ(restaurant->styleSheet(), restingCake);
    EXPECT_EQ(cake->size(), tileSize);
    EXPECT_EQ(picker->size(), pickerSize);
}

// The icon grids of both dialogs show their twelve tiles whole, square and inside the dialog,
// in every language, and the dialogs' texts are not cut.
TEST_F(CategoriesTest, TheIconGridsAndTheDialogTextsAreWhole) {
    const ScopedAppTheme theme;
    addBusiness();
    // Filled by hand with the values of the stored row, so that editCategory() does not depend on
    // the provider having loaded.
    CategoryEntity drinks;
    drinks.id = addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
    drinks.businessId = business;
    drinks.name = QStringLiteral("Drinks");
    drinks.iconName = QStringLiteral("drinks");
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            for (const bool rename : {false, true}) {
                // Released before languageWindow() replaces the window that is its parent, or it
                // would be deleted twice.
                categoriesScreen.reset();
                categoriesScreen = std::make_unique<CategoriesListScreen>(
                    *container, languageWindow(QLocale(QString::fromLatin1(language))));
                showInLanguageWindow(categoriesScreen.get(), width, 600);
                QDialog* dialog = nullptr;
                if (rename) {
                    categoriesScreen->editCategory(drinks);
                    dialog = categoriesScreen->openDialog();
                } else {
                    dialog =
                        showNewCategoryDialog(*container, business, categoriesScreen.get(), {});
                }
                ASSERT_NE(dialog, nullptr);
                ASSERT_TRUE(pumpUntil([&] { return dialog->isVisible(); }));
                // Positions and sizes mean nothing until the layouts have come to rest.
                ASSERT_TRUE(layoutsSettle(dialog));
                const QString where = QStringLiteral("%1 at %2%3")
                                          .arg(language)
                                          .arg(width)
                                          .arg(rename ? " rename" : " new");
                auto* picker = dialog->findChild<CategoryIconPicker*>();
                const QList<QToolButton*> tiles =
                    picker->findChildren<QToolButton*>(QStringLiteral("categoryIconTile"));
                ASSERT_EQ(tiles.size(), 12);
                for (QToolButton* tile : tiles) {
                    EXPECT_EQ(tile->size(), QSize(48, 48)) << where.toStdString();
                    const QRect inDialog(tile->mapTo(dialog, QPoint(0, 0)), tile->size());
                    EXPECT_TRUE(dialog->rect().contains(inDialog)) << where.toStdString();
                    // Lying inside the dialog is not enough: a widget between the two can still
                    // clip the tile, and visibleRegion() leaves the clipped part out.
                    EXPECT_TRUE(tile->visibleRegion().boundingRect() == tile->rect())
                        << where.toStdString() << " a tile drawn only in part";
                }
                // Six to a row.
                EXPECT_EQ(tiles.at(0)->y(), tiles.at(5)->y()) << where.toStdString();
                EXPECT_GT(tiles.at(6)->y(), tiles.at(0)->y()) << where.toStdString();
                EXPECT_EQ(cutTexts(dialog), QStringList()) << where.toStdString();
                dialog->close();
                // Deletes the closed dialog now, so that the next of the 18 rounds (3 languages, 3
                // widths, 2 dialogs) starts without it.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

// A name longer than its card ends in an ellipsis on its one line, inside the room before the
// card's buttons, in the grid and in the narrow list alike; the card still knows the whole name.
TEST_F(CategoriesTest, ALongNameEndsInAnEllipsisBeforeTheButtons) {
    addBusiness();
    const QString longName = QStringLiteral(
        "Seasonal specials from the bakery and the coffee bar next door, "
        "with the cakes of the week and the sandwiches of the day");
    addCategory(longName);
    for (const int width : {1280, 480}) {
        mountCategories(width);
        auto* name = categoriesScreen->findChild<QLabel*>(QStringLiteral("categoryCardName"));
        ASSERT_NE(name, nullptr);
        // The lookup accepts any label of that name; the cast tells whether it is the kind that
        // shortens its text.
        auto* elided = qobject_cast<ElidedLabel*>(name);
        ASSERT_NE(elided, nullptr) << "a name that does not fit shows an ellipsis";
        // text() keeps the whole name, while shownText() is what fits on the line.
        EXPECT_EQ(name->text(), longName);
        EXPECT_TRUE(elided->shownText().endsWith(QStringLiteral("…"))) << width;
        // Measured in the label's own font, since another font would give another width.
        EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(elided->shownText()),
                  name->contentsRect().width())
            << width;
        auto* card = name->parentWidget();
        auto* rename = card->findChild<QToolButton*>(QStringLiteral("categoryRename"));
        EXPECT_LE(name->geometry().right(), rename->geometry().left()) << width;
    }
}
