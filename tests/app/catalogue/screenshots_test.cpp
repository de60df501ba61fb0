// Pictures of the catalogue screens for a person to look at; they assert nothing. Written
// only when TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QDir>
#include <QTest>

#include "catalogue_fixture.h"
#include "features/categories/presentation/category_icon_picker.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// SetUp fills one shop with products in different states; the tests then mount a screen on it and
// pass the widget to save(), which writes into the folder read in SetUp.
class CatalogueScreenshots : public CatalogueFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // GTEST_SKIP returns from SetUp at once and the test body does not run. TearDown still
        // does, so cleanup must cope with a base SetUp that never ran.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        CatalogueFixture::SetUp();
        // Saving a pixmap does not create missing folders, so the whole path is made first; an
        // existing folder is fine.
        QDir().mkpath(folder);
        applyAppTheme(AppTheme::light());
        addBusiness({.name = "Harbour Café"});
        const QString coffee = addCategory(QStringLiteral("Coffee"), QStringLiteral("coffee"));
        const QString bakery = addCategory(QStringLiteral("Bakery"), QStringLiteral("bakery"));
        const QString drinks = addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
        // Prices are in minor units: 250 is 2.50 in a currency with two decimals.
        addProduct({.name = "Espresso",
                    .priceMinor = 250,
                    .stock = 40,
                    .sku = "ESP-01",
                    .categoryId = coffee});
        addProduct({.name = "Flat white", .priceMinor = 380, .stock = 25, .categoryId = coffee});
        addProduct({.name = "Croissant", .priceMinor = 295, .stock = 12, .categoryId = bakery});
        // A long name and zero stock together, so one card shows how the layout takes both.
        addProduct({.name = "Cinnamon roll with extra icing and a long name",
                    .priceMinor = 345,
                    .stock = 0,
                    .categoryId = bakery});
        addProduct({.name = "Orange juice",
                    .priceMinor = 420,
                    .stock = 8,
                    .categoryId = drinks,
                    .isAvailable = false});
        addProduct({.name = "Sparkling water",
                    .priceMinor = 180,
                    .categoryId = drinks,
                    .tracksStock = false});
        addProduct({.name = "Table service", .priceMinor = 100, .isService = true});
    }
    void save(QWidget* widget, const QString& name) {
        // Lets the views' delayed layouts run, as they would before the next frame.
        QTest::qWait(100);
        // The suffix of the name selects the image format, and a picture from an earlier run is
        // overwritten.
        widget->grab().save(QDir(folder).filePath(name));
    }
    QString folder;
};

}  // namespace

TEST_F(CatalogueScreenshots, ProductsGridWideAndNarrow) {
    mountList(1500, 860);
    save(list.get(), QStringLiteral("catalogue_products_1500.png"));
    list->resize(720, 1000);
    save(list.get(), QStringLiteral("catalogue_products_720.png"));
}

TEST_F(CatalogueScreenshots, ProductFormNewAndEdit) {
    mountForm(std::nullopt, 1200, 900);
    save(form.get(), QStringLiteral("catalogue_form_new_1200.png"));
    // An empty name and a price without a digit are entered so that the next picture shows the
    // form's errors.
    form->nameField()->setText(QString());
    form->priceField()->setText(QStringLiteral("."));
    form->save();
    form->resize(640, 1100);
    save(form.get(), QStringLiteral("catalogue_form_errors_640.png"));
    // Without an ORDER BY, which product is edited is left to the database. std::get throws if the
    // value is not text.
    const QString id = run([](DbSession& s) {
        return std::get<QString>(s.selectValue(QStringLiteral("SELECT id FROM products LIMIT 1")));
    });
    mountForm(id, 1200, 900);
    save(form.get(), QStringLiteral("catalogue_form_edit_1200.png"));
}

TEST_F(CatalogueScreenshots, Categories) {
    categoriesScreen = std::make_unique<CategoriesListScreen>(*container);
    categoriesScreen->resize(1300, 800);
    categoriesScreen->show();
    // The cards are filled through the event loop; a picture taken sooner could show an empty
    // page.
    ASSERT_TRUE(pumpUntil([this] { return !categoriesScreen->cardNames().isEmpty(); }));
    save(categoriesScreen.get(), QStringLiteral("catalogue_categories_1300.png"));
    categoriesScreen->addButton()->click();
    // Looked up straight after the click, so the dialog must open without blocking in an event
    // loop of its own.
    auto* dialog = categoriesScreen->findChild<NewCategoryDialog*>();
    if (dialog) {
        dialog->nameField()->setText(QStringLiteral("Desserts"));
        dialog->picker()->tile(QStringLiteral("dessert"))->click();
        save(dialog, QStringLiteral("catalogue_new_category_dialog.png"));
    }
}
