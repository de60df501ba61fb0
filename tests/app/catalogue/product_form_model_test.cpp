/*
 * Tests ProductFormModel without widgets: a test sets fields, saves, then reads the model's checks
 * and the rows in the database. makeModel hands over a model that has finished loading, and save
 * runs one save to its end and keeps its exception in lastFailure. Loading and saving are
 * asynchronous, so both helpers pump events until the model reports that it is done. A business
 * has to be added before the model is made.
 */
#include "features/products/presentation/product_form_model.h"

#include <QSignalSpy>
#include <QTest>

#include "catalogue_fixture.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/products/providers/product_stock_journal_provider.h"
#include "support/database_fixture.h"

// The product form's state and rules on their own, with no widget, on a real database file.
namespace {

using Field = ProductFormModel::Field;
using product_form_input::FieldCheck;

class ProductFormModelTest : public CatalogueFixture {
protected:
    // No productId gives a form for a new product, an id gives an edit. The wait ends on any page
    // but loading, so an unknown id also comes back, showing notFound.
    std::unique_ptr<ProductFormModel> makeModel(std::optional<QString> productId = std::nullopt,
                                                bool restaurant = false) {
        auto model = std::make_unique<ProductFormModel>(
            business, std::move(productId), restaurant,
            ProductFormStores{container->read(productRepositoryProvider),
                              container->read(categoryRepositoryProvider),
                              container->read(productStockJournalProvider),
                              container->read(clockProvider)});
        model->start();
        EXPECT_TRUE(pumpUntil([&] { return model->page() != ProductFormModel::Page::loading; }));
        return model;
    }
    // Saves and waits for the end: true when saved, false when it failed or was refused.
    bool save(ProductFormModel& model, std::optional<QString> userId = std::nullopt) {
        // Both spies must exist before save() is called, since a spy records only what is emitted
        // after it was built.
        QSignalSpy saved(&model, &ProductFormModel::saved);
        QSignalSpy failed(&model, &ProductFormModel::saveFailed);
        model.save(std::move(userId));
        EXPECT_TRUE(pumpUntil([&] { return !model.isSaving(); }));
        // Overwritten on each call and null when saveFailed was not emitted, so a test never reads
        // the exception of an earlier save.
        lastFailure = failed.isEmpty() ? nullptr : failed.first().at(0).value<std::exception_ptr>();
        return !saved.isEmpty();
    }
    std::exception_ptr lastFailure;
};

TEST_F(ProductFormModelTest, TheFieldsKeepWhatTheyMayHoldAndTheSwitchesTheirRules) {
    addBusiness();
    auto model = makeModel();
    EXPECT_EQ(model->text(Field::stock), "0");
    // setText returns the text that was kept. The filter keeps the valid start and does not pick
    // out good characters: "12.5.3" ends at the second point, and "-4" gives "" rather than "4".
    EXPECT_EQ(model->setText(Field::price, "12.5.3"), "12.5");
    EXPECT_EQ(model->setText(Field::cost, "-4"), "");
    EXPECT_EQ(model->setText(Field::stock, "7 boxes"), "7");
    // Spaces around a name stay while it is edited; they are trimmed when the product is saved.
    EXPECT_EQ(model->setText(Field::name, "  Tea "), "  Tea ");
    EXPECT_TRUE(model->showsStock());
    // The stock holds "7" here, so the "0" read below shows that turning the service on resets it.
    model->setService(true);
    EXPECT_FALSE(model->tracksStock());
    EXPECT_FALSE(model->showsStock());
    EXPECT_EQ(model->text(Field::stock), "0") << "a service keeps no stock";
    model->setService(false);
    // Tracking is set explicitly, so the reset from "5" to "0" below comes from this switch alone.
    model->setTracksStock(true);
    model->setText(Field::stock, "5");
    model->setTracksStock(false);
    EXPECT_EQ(model->text(Field::stock), "0");

    auto restaurant = makeModel(std::nullopt, true);
    restaurant->setService(true);
    EXPECT_FALSE(restaurant->isService()) << "the restaurant flavour has no services";
}

TEST_F(ProductFormModelTest, TheChecksStopTheSaveAndWriteNothing) {
    addBusiness();
    auto model = makeModel();
    struct Case {
        QString name, price, stock;
        FieldCheck nameCheck, priceCheck, stockCheck;
    };
    // A lone "." passes the filter as the start of a number but is no price, so it is invalid and
    // not required. The run of nines has digits only, yet exceeds 9223372036854775807, the largest
    // signed 64-bit value.
    for (const Case& c :
         {Case{"", "", "", FieldCheck::required, FieldCheck::required, FieldCheck::required},
          Case{"Tea", ".", "1", FieldCheck::ok, FieldCheck::invalid, FieldCheck::ok},
          Case{"Tea", "1", "99999999999999999999", FieldCheck::ok, FieldCheck::ok,
               FieldCheck::wholeNumber}}) {
        // One model takes the cases in turn, so a check left over from the case before would show.
        model->setText(Field::name, c.name);
        model->setText(Field::price, c.price);
        model->setText(Field::stock, c.stock);
        EXPECT_FALSE(save(*model));
        EXPECT_EQ(model->check(Field::name), c.nameCheck) << c.name.toStdString();
        EXPECT_EQ(model->check(Field::price), c.priceCheck) << c.price.toStdString();
        EXPECT_EQ(model->check(Field::stock), c.stockCheck) << c.stock.toStdString();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(ProductFormModelTest, ANewProductIsWrittenWithItsOpeningStockByTheSigner) {
    addBusiness();
    const QString snacks = addCategory(QStringLiteral("Snacks"));
    auto model = makeModel();
    model->setText(Field::name, "  Crisps ");
    model->setText(Field::price, "1.25");
    model->setText(Field::stock, "12");
    model->setText(Field::sku, "  ");
    model->setCategoryId(snacks);
    model->setAvailable(false);
    ASSERT_TRUE(save(*model, QStringLiteral("staff-3")));
    // The price is stored in minor units, 1.25 as 125. A NULL operand would make the whole joined
    // text NULL, hence COALESCE for the blank sku, which is stored as NULL.
    EXPECT_EQ(text("SELECT name || '/' || price || '/' || stock_qty || '/' || is_available || '/' "
                   "|| category_id || '/' || COALESCE(sku, 'none') FROM products"),
              "Crisps/125/12/0/" + snacks + "/none");
    EXPECT_EQ(text("SELECT reason_code || '/' || quantity_delta || '/' || user_id FROM "
                   "stock_adjustments"),
              "initial_stock/12/staff-3");
}

TEST_F(ProductFormModelTest, AnEditReadsTheStoredProductAndNeverMovesItsStock) {
    addBusiness();
    const QString tea = addProduct({.name = "Tea", .priceMinor = 1250, .stock = -4});
    auto model = makeModel(tea);
    ASSERT_TRUE(model->isEditing());
    EXPECT_EQ(model->text(Field::price), "12.50");
    // The cost filter drops a minus sign, but the stock of an edited product must keep it, or a
    // count of -4 would be shown wrongly.
    EXPECT_EQ(model->setText(Field::stock, "-4"), "-4") << "a stored count is shown as it is";
    model->setText(Field::name, "Green tea");
    ASSERT_TRUE(save(*model));
    EXPECT_EQ(text("SELECT name || '/' || stock_qty FROM products"), "Green tea/-4");
    // The save wrote the new name and left -4 in place, with no adjustment row to account for a
    // movement.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments"), 0);

    auto missing = makeModel(QStringLiteral("no-such-id"));
    EXPECT_EQ(missing->page(), ProductFormModel::Page::notFound);
}

TEST_F(ProductFormModelTest, AFailedOpeningStockIsRetriedAloneOnTheNextSave) {
    addBusiness();
    // The trigger refuses each adjustment row while the insert into products still succeeds, which
    // splits the save in the middle.
    run([](DbSession& s) {
        s.execute(
            QStringLiteral("CREATE TRIGGER refuse_stock BEFORE INSERT ON stock_adjustments "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    auto model = makeModel();
    model->setText(Field::name, "Beans");
    model->setText(Field::price, "9");
    model->setText(Field::stock, "5");
    EXPECT_FALSE(save(*model));
    ASSERT_TRUE(lastFailure);
    // The user gets a general sentence; the trigger's own text, "disk full", is not shown.
    EXPECT_EQ(userFacingErrorText(lastFailure), "The database refused the change.");
    // The model keeps the id of the row it has already written. Without it the next save would
    // insert a second product.
    ASSERT_TRUE(model->createdProductId());
    run([](DbSession& s) { s.execute(QStringLiteral("DROP TRIGGER refuse_stock")); });
    ASSERT_TRUE(save(*model));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 1);
    EXPECT_EQ(text("SELECT id || '/' || stock_qty FROM products"),
              *model->createdProductId() + "/5");
}

TEST_F(ProductFormModelTest, AModelDestroyedWhileItSavesHearsNothing) {
    addBusiness();
    auto model = makeModel();
    model->setText(Field::name, "Tea");
    model->setText(Field::price, "1");
    // Called directly, because the save helper would wait for the end and leave nothing to
    // interrupt.
    model->save(std::nullopt);
    EXPECT_TRUE(model->isSaving());
    model.reset();
    // The frame ends quietly at its next wait: nothing resumes into the freed model, and the
    // product is not written since the write would have come after that wait. The worker runs
    // jobs in order: once a later job answered, the categories were read; a resumed frame
    // would then have queued the product before the last count.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM categories"), 0);
    settle(*db);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products"), 0);
}

}  // namespace
