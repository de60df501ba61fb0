/*
 * Drives the product form screen through its fields, switches and buttons, then checks the
 * notices, the stored image files and the database rows. A test mounts a form, fills it and saves;
 * a successful save closes the form, while a refused or failed one leaves it open with field
 * errors or a notice. Image tests put a path in picker->next before calling pickImage, then wait
 * for the busy state to end. Whatever the form takes from its surroundings, such as the signed-in
 * user or another image picker, is set before mounting.
 */
#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "catalogue_fixture.h"
#include "core/config/app_config.h"
#include "core/providers/app_config_provider.h"
#include "core/services/qt_camera_frame_source.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "shared/camera_image_picker.h"
#include "shared/product_image_preview.h"
#include "support/ui/cut_texts.h"
#include "support/ui/layouts_settled.h"
#include "support/ui/picture_files.h"

namespace {

// The helpers work on the fixture's current form, so mountForm has to come first.
class ProductFormTest : public CatalogueFixture {
protected:
    // The texts pass through the form's own number filters, so a field may end up holding less
    // than it was given.
    void fillNew(const QString& name, const QString& price, const QString& stock) {
        form->nameField()->setText(name);
        form->priceField()->setText(price);
        form->stockField()->setText(stock);
    }
    // Waits for the save to end, not for the form to close. The test then either waits for the
    // close or reads the notice of a failure.
    void pressSave() {
        form->bottomButton()->click();
        EXPECT_TRUE(pumpUntil([this] { return !form->isSaving(); }));
    }
    // The name is joined into the SQL as it is, so pass a plain table name.
    int64_t count(const QString& table) { return scalar("SELECT COUNT(*) FROM " + table); }
};

}  // namespace

TEST_F(ProductFormTest, ANewProductGetsItsOpeningStockAsOneAdjustment) {
    addBusiness();
    signIn(QStringLiteral("staff-7"));
    mountForm();
    EXPECT_EQ(form->stockField()->text(), "0");
    // The name is trimmed on saving, and 2.5 becomes 250 minor units.
    fillNew(QStringLiteral("  Espresso "), QStringLiteral("2.5"), QStringLiteral("25"));
    form->skuField()->setText(QStringLiteral("  "));
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    EXPECT_EQ(text("SELECT name || '/' || price || '/' || stock_qty || '/' || "
                   "COALESCE(sku, 'none') FROM products"),
              "Espresso/250/25/none");
    EXPECT_EQ(count("stock_adjustments"), 1);
    // The adjustment carries the whole opening count as its delta, and the id given to signIn as
    // its user.
    EXPECT_EQ(text("SELECT reason_code || '/' || quantity_delta || '/' || note || '/' || user_id "
                   "FROM stock_adjustments"),
              "initial_stock/25/Opening stock when product was created/staff-7");
}

TEST_F(ProductFormTest, NoAdjustmentForZeroStockOrAService) {
    addBusiness();
    mountForm();
    // A price of 0 is accepted, and a count of 0 leaves nothing to record as an adjustment.
    fillNew("Cup", "0", "0");
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    mountForm();
    fillNew("Delivery", "5", "12");
    // The 12 was entered while the product still kept stock. The switch sets it back to 0, so the
    // save below finds no opening stock to write.
    form->serviceSwitch()->setChecked(true);
    // isVisibleTo asks whether the field would show if the form did, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(form->stockField()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->trackSwitch()->isVisibleTo(form.get()));
    EXPECT_EQ(form->stockField()->text(), "0");
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    EXPECT_EQ(count("products"), 2);
    EXPECT_EQ(count("stock_adjustments"), 0);
    // The two flags joined as text: is_service 1, then tracks_stock 0.
    EXPECT_EQ(text("SELECT is_service || tracks_stock FROM products WHERE name = 'Delivery'"),
              "10");
}

TEST_F(ProductFormTest, FieldChecksStopTheSaveWithTheirMessages) {
    addBusiness();
    mountForm();
    struct Case {
        QString name, price, stock, nameError, priceError, stockError;
    };
    const Case cases[] = {
        {"", "", "0", "Required", "Required", ""},
        {"Tea", ".", "0", "", "Invalid", ""},
        {"Tea", "1", "", "", "", "Required"},
    };
    // The cases share one form, so an error that was not cleared would show in the next case: the
    // name goes from "Required" to no error once it is "Tea".
    for (const Case& c : cases) {
        fillNew(c.name, c.price, c.stock);
        form->appBarSave()->click();
        // The checks run inside the click, and a refused save never becomes busy, so there is
        // nothing to wait for.
        EXPECT_FALSE(form->isSaving());
        EXPECT_EQ(form->fieldError(form->nameField()), c.nameError) << c.name.toStdString();
        EXPECT_EQ(form->fieldError(form->priceField()), c.priceError) << c.price.toStdString();
        EXPECT_EQ(form->fieldError(form->stockField()), c.stockError) << c.stock.toStdString();
    }
    // The number filters keep only what a number can be.
    form->priceField()->setText(QStringLiteral("12.5.3"));
    EXPECT_EQ(form->priceField()->text(), "12.5");
    form->costField()->setText(QStringLiteral("-4"));
    EXPECT_EQ(form->costField()->text(), "");
    // Twenty digits pass the filter but not the check, as the value is above the signed 64-bit
    // limit of about 9.2 * 10^18. Name and price are valid by now, so the stock alone stops the
    // save.
    form->stockField()->setText(QStringLiteral("12345678901234567890"));
    form->nameField()->setText(QStringLiteral("Tea"));
    form->bottomButton()->click();
    EXPECT_EQ(form->fieldError(form->stockField()), "Whole number");
    EXPECT_EQ(count("products"), 0);
}

TEST_F(ProductFormTest, AnEditKeepsTheStoredStockAndDropsADeletedCategory) {
    addBusiness();
    const QString gone = addCategory(QStringLiteral("Old"));
    const QString tea =
        addProduct({.name = "Tea", .priceMinor = 1250, .stock = 10, .categoryId = gone});
    mountForm(tea);
    ASSERT_EQ(form->page(), ProductFormScreen::Page::form);
    EXPECT_EQ(form->priceField()->text(), "12.50");
    // On an edit the count is for reading only; the save leaves the stored one alone.
    EXPECT_FALSE(form->stockField()->isEnabled());
    EXPECT_EQ(form->selectedCategoryId(), gone);
    // Meanwhile a sale moves the stock and another screen deletes the category.
    exec(QStringLiteral("UPDATE products SET stock_qty = 3"));
    exec(QStringLiteral("DELETE FROM categories"));
    form->nameField()->setText(QStringLiteral("Green tea"));
    // On a new product this switch resets the stock to 0. On an edit that reset must not reach the
    // row.
    form->trackSwitch()->setChecked(false);
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    // The 3 left by the sale survives: neither the 10 that was loaded nor a 0 from the switch is
    // written over it. The category ends as NULL instead of an id with no row behind it.
    EXPECT_EQ(text("SELECT name || '/' || stock_qty || '/' || tracks_stock || '/' || "
                   "COALESCE(category_id, 'none') FROM products"),
              "Green tea/3/0/none");
    EXPECT_EQ(count("stock_adjustments"), 0);
}

TEST_F(ProductFormTest, AnEditShowsTheStoredStockWhateverItsSign) {
    addBusiness();
    // A refund or a pulled change can leave the count below zero.
    for (const int64_t stock : {int64_t(-4), int64_t(0), int64_t(10)}) {
        const QString id = addProduct(
            {.name = QStringLiteral("P%1").arg(stock), .priceMinor = 100, .stock = stock});
        mountForm(id);
        ASSERT_EQ(form->page(), ProductFormScreen::Page::form);
        // The field shows the sign as well, "-4" for -4, and a count of zero shows as "0", not as
        // an empty field.
        EXPECT_EQ(form->stockField()->text(), QString::number(stock)) << stock;
    }
}

TEST_F(ProductFormTest, AnUnknownProductShowsNotFound) {
    addBusiness();
    mountForm(QStringLiteral("no-such-id"));
    EXPECT_EQ(form->page(), ProductFormScreen::Page::notFound);
}

TEST_F(ProductFormTest, AfterTheOpeningStockFailsSavingAgainOnlyRetriesTheStock) {
    addBusiness();
    // The product and its opening stock are one job: the refusal comes from the database.
    run([](DbSession& s) {
        s.execute(
            QStringLiteral("CREATE TRIGGER refuse_stock BEFORE INSERT ON stock_adjustments "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    mountForm();
    fillNew("Beans", "9", "5");
    pressSave();
    EXPECT_EQ(noticeIn(form.get()), "Save failed: The database refused the change.");
    EXPECT_TRUE(form->isVisible());
    // The refused adjustment does not take the product back: its row stays, with a count of 0
    // until the opening stock gets through.
    EXPECT_EQ(count("products"), 1);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products"), 0);
    run([](DbSession& s) { s.execute(QStringLiteral("DROP TRIGGER refuse_stock")); });
    // Changing the name between the two saves shows that the second one also updates the row
    // already written, besides adding the 5 in stock.
    form->nameField()->setText(QStringLiteral("Coffee beans"));
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    EXPECT_EQ(count("products"), 1) << "no second product";
    EXPECT_EQ(text("SELECT name || '/' || stock_qty FROM products"), "Coffee beans/5");
    EXPECT_EQ(count("stock_adjustments"), 1);
}

TEST_F(ProductFormTest, APickedImageIsStoredSmallAndRelativeAndANonImageIsRefused) {
    addBusiness();
    mountForm();
    // The longer side comes down to 1200 and the proportions stay: 3000 × 2000 becomes 1200 × 800.
    picker->next = picture(3000, 2000);
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    ASSERT_TRUE(form->imagePath().has_value());
    // The path is relative to the support folder, so it has to be joined to that folder before the
    // file can be read.
    const QString stored = *form->imagePath();
    EXPECT_TRUE(stored.startsWith("product_images/")) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(".jpg"));
    const QString file = QDir(supportFolder()).filePath(stored);
    EXPECT_EQ(QImageReader(file).size(), QSize(1200, 800));
    EXPECT_EQ(QImageReader(file).format(), "jpeg");

    // Not a picture: refused as no format read here, nothing stored, the earlier image kept.
    QFile junk(dir.file("notes.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("definitely not a picture");
    // Closing writes out the buffered bytes before the form opens the file.
    junk.close();
    picker->next = junk.fileName();
    form->pickImage(ImagePickerSource::camera);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), "This picture format is not supported: use JPEG or PNG");
    EXPECT_EQ(form->imagePath(), stored);
    // Still the one file of the first pick: a refused picture leaves nothing behind in the folder.
    EXPECT_EQ(QDir(supportFolder() + "/product_images").entryList(QDir::Files).size(), 1);

    // A vector picture, whatever its name, is refused the same way.
    const QString vector = dir.file("vector.jpg");
    // The file ends in .jpg but holds SVG, so the refusal has to come from the content and not
    // from the name.
    ASSERT_TRUE(picture_files::write(vector, picture_files::svg()));
    picker->next = vector;
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), "This picture format is not supported: use JPEG or PNG");

    // A raster picture of refused proportions is no format fault.
    const QString sliver = dir.file("sliver.png");
    // One pixel by 3000: with the height brought down to 1200, the width would come to 0.4 of a
    // pixel.
    ASSERT_TRUE(picture_files::write(sliver, picture_files::png(1, 3000)));
    picker->next = sliver;
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), "Could not save image");
    EXPECT_EQ(form->imagePath(), stored);
    EXPECT_EQ(QDir(supportFolder() + "/product_images").entryList(QDir::Files).size(), 1);

    // A picture whose declared size no camera makes is refused, saying why.
    const QString absurd = dir.file("absurd.png");
    // The file only declares 100000 × 100000 pixels. The notice repeats these numbers, so they are
    // read from the header.
    ASSERT_TRUE(picture_files::write(absurd, picture_files::pngDeclaring(100000, 100000)));
    picker->next = absurd;
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), "Picture too large: 100000 × 100000 pixels");
    EXPECT_EQ(form->imagePath(), stored);
    EXPECT_EQ(QDir(supportFolder() + "/product_images").entryList(QDir::Files).size(), 1);

    // An empty next stands for a user who closes the picker without choosing. The busy state is
    // checked without pumping events, so it has to be over when pickImage returns.
    picker->next.reset();
    form->pickImage(ImagePickerSource::gallery);
    EXPECT_FALSE(form->isImageBusy()) << "a cancelled pick ends at once";
    fillNew("Photo", "1", "0");
    pressSave();
    ASSERT_TRUE(waitForClose(form.get()));
    // After four refused picks and a cancelled one, the product is saved with the image of the
    // first pick.
    EXPECT_EQ(text("SELECT image FROM products"), stored);
}

// A 24-megapixel camera photo picked from the gallery is stored at 1200 pixels and shown.
TEST_F(ProductFormTest, ACameraPhotoFromTheGalleryIsStoredAndShown) {
    addBusiness();
    mountForm();
    const QString photo = dir.file("DSC_0001.JPG");
    // 6000 × 4000 is 24 million pixels; divided by five on each side it gives the 1200 × 800
    // expected below.
    ASSERT_TRUE(picture_files::write(photo, picture_files::jpeg(6000, 4000)));
    picker->next = photo;
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    ASSERT_TRUE(form->imagePath().has_value()) << noticeIn(form.get()).toStdString();
    EXPECT_EQ(QImageReader(QDir(supportFolder()).filePath(*form->imagePath())).size(),
              QSize(1200, 800));
    auto* preview = form->findChild<ProductImagePreview*>();
    ASSERT_NE(preview, nullptr);
    // The preview loads the stored file on its own, so the end of the busy state does not yet mean
    // that the picture is shown.
    EXPECT_TRUE(
        pumpUntil([preview] { return preview->shown() == ProductImagePreview::Shown::picture; }));
}

// A WebP and a TIFF are picked, stored and shown like any photo; a progressive JPEG whose
// decoder would hold more than a till spares is refused, naming its size, and the form keeps the
// picture it had.
TEST_F(ProductFormTest, AWebPOrTiffIsShownAndAGiantProgressiveJpegIsRefused) {
    addBusiness();
    mountForm();
    auto* preview = form->findChild<ProductImagePreview*>();
    ASSERT_NE(preview, nullptr);
    std::optional<QString> stored;
    for (const char* format : {"webp", "tiff"}) {
        SCOPED_TRACE(format);
        const QString file = dir.file(QStringLiteral("picked.") + QLatin1String(format));
        ASSERT_TRUE(picture_files::write(file, picture_files::encoded(format, 1600, 1200)));
        picker->next = file;
        form->pickImage(ImagePickerSource::gallery);
        ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
        ASSERT_TRUE(form->imagePath().has_value()) << noticeIn(form.get()).toStdString();
        // On the first round stored is still empty, so this compares two picks from the second
        // round on: the TIFF must get a path of its own and not reuse that of the WebP.
        EXPECT_NE(form->imagePath(), stored);
        stored = form->imagePath();
        // 1600 × 1200 scaled by 0.75.
        EXPECT_EQ(QImageReader(QDir(supportFolder()).filePath(*stored)).size(), QSize(1200, 900));
        EXPECT_TRUE(pumpUntil(
            [preview] { return preview->shown() == ProductImagePreview::Shown::picture; }));
    }
    const QString giant = dir.file("giant.jpg");
    // A real progressive JPEG of 64 × 64 whose header is made to declare 14000 × 14000, or 196
    // million pixels. The test file stays small while the form has to judge it by the declared
    // size.
    ASSERT_TRUE(picture_files::write(
        giant, picture_files::jpegDeclaring(picture_files::progressiveJpeg(64, 64), 14000, 14000)));
    picker->next = giant;
    form->pickImage(ImagePickerSource::gallery);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), "Picture too large: 14000 × 14000 pixels");
    EXPECT_EQ(form->imagePath(), stored);
    // One file each for the WebP and the TIFF. Picking a new image does not remove the file of the
    // one before, and the refused JPEG adds none.
    EXPECT_EQ(QDir(supportFolder() + "/product_images").entryList(QDir::Files).size(), 2);
}

TEST_F(ProductFormTest, TheLayoutSwitchesAtSevenHundredTwenty) {
    addBusiness();
    // 719 is the last width with one column, where the button stretches across the form; 720 is
    // the first with two, where it is 260 wide.
    mountForm(std::nullopt, 719);
    EXPECT_FALSE(form->isTwoColumns());
    EXPECT_GT(form->bottomButton()->width(), 600);
    form->resize(720, 900);
    // The new size reaches the layouts through events, so the positions are read only after these
    // have been handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isTwoColumns());
    EXPECT_EQ(form->bottomButton()->width(), 260);
    // Wide, the button ends the centred row of at most 1080 at every width, also after the
    // window grew and shrank again without leaving two columns.
    for (const int width : {1280, 1600, 1280}) {
        // At 1280 the row leaves (1280 - 1080) / 2 = 100 on each side, so the button ends at 1180;
        // at 1600 it leaves 260 and the button ends at 1340. The second 1280 must give 1180 again.
        form->resize(width, 900);
        QCoreApplication::processEvents();
        const QPushButton* button = form->bottomButton();
        const int right = button->mapTo(form.get(), QPoint(button->width(), 0)).x();
        EXPECT_EQ(right, width - (width - 1080) / 2) << width;
    }
}

TEST_F(ProductFormTest, AScanReplacesTheBarcodeAndAClosedScannerLeavesIt) {
    addBusiness();
    mountForm();
    // A value to lose: closing the scanner without a scan must not clear the field.
    form->barcodeField()->setText(QStringLiteral("old"));
    form->scanButton()->click();
    auto* page = form->findChild<BarcodeScannerScreen*>();
    ASSERT_NE(page, nullptr);
    page->closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->barcodeField()->text(), "old");

    form->scanButton()->click();
    ASSERT_TRUE(lastScanner && lastScanner->started);
    // The first code is blank and is passed over; the second has only its other value, which is
    // used without its spaces.
    emit lastScanner->detected({ScannedBarcode{QStringLiteral("  "), std::nullopt},
                                ScannedBarcode{std::nullopt, QStringLiteral(" 4006381 ")}});
    // Sent before any event is handled, so the scanner page may still be there. The first accepted
    // code has to win.
    emit lastScanner->detected({ScannedBarcode{QStringLiteral("second"), std::nullopt}});
    EXPECT_EQ(form->barcodeField()->text(), "4006381");
}

TEST_F(ProductFormTest, TheNewCategoryButtonSelectsTheCreatedCategory) {
    addBusiness();
    mountForm();
    form->newCategoryButton()->click();
    NewCategoryDialog* dialog = nullptr;
    // The condition also stores what it finds, so dialog points at the open dialog once the wait
    // succeeds.
    ASSERT_TRUE(
        pumpUntil([&] { return (dialog = form->findChild<NewCategoryDialog*>()) != nullptr; }));
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("Beans"));
    dialog->createButton()->click();
    // The second click comes before any event is handled, while the first creation is still under
    // way. It must not add another category.
    dialog->createButton()->click();
    ASSERT_TRUE(pumpUntil([this] { return form->selectedCategoryId().has_value(); }));
    EXPECT_EQ(count("categories"), 1) << "one category per press";
    // The selected id and the text in the box are awaited separately, as the name may appear after
    // the id is set.
    ASSERT_TRUE(pumpUntil([this] { return form->categoryBox()->currentText() == "Beans"; }));
    EXPECT_EQ(form->categoryBox()->currentText(), "Beans");
}

// CI machines have no camera: the real picker's failure ends the busy state, goes to the log
// and shows no notice, as any failed pick.
TEST_F(ProductFormTest, WithoutACameraTheCameraButtonEndsBusyQuietly) {
    // With a camera present the real picker would open it instead of failing.
    if (cameraAvailable()) GTEST_SKIP() << "this machine has a camera";
    addBusiness();
    // Replaces the fixture's picker before mounting, so that the form is built with the real one.
    services.imagePicker = cameraOrFileImagePicker();
    mountForm();
    form->pickImage(ImagePickerSource::camera);
    ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
    EXPECT_EQ(noticeIn(form.get()), QString());
    EXPECT_FALSE(form->imagePath().has_value());
}

// Every text of the form is whole at the usual widths in English, Arabic and German, new and
// edited, with a picture and without.
TEST_F(ProductFormTest, NoTextIsCutAtAnyWidthOrLanguage) {
    const ScopedAppTheme theme;
    addBusiness();
    addCategory(QStringLiteral("Drinks"));
    const QString tea = addProduct({.name = "Tea", .priceMinor = 1250, .stock = 10});
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            // Three languages, three widths, and a new and an edited product give 18 forms. With
            // the switch to two columns at 720, the widths 1280 and 900 cover the wide layout and
            // 480 the narrow one.
            for (const std::optional<QString>& id :
                 {std::optional<QString>(), std::optional(tea)}) {
                picker->next = picture(40, 30);
                mountFormIn(QLocale(QString::fromLatin1(language)), id, width);
                form->pickImage(ImagePickerSource::gallery);  // "Remove" shows too
                ASSERT_TRUE(pumpUntil([this] { return !form->isImageBusy(); }));
                // The picked image brings in another button and moves the layout, so measuring
                // earlier would read positions that are about to change.
                ASSERT_TRUE(layoutsSettle(window.get()));
                EXPECT_EQ(cutTexts(form.get()), QStringList())
                    << language << " at " << width << (id ? " editing" : " new");
                // The image buttons, on one line or two, stay whole inside their card.
                auto* card = form->findChild<QWidget*>(QStringLiteral("productImageCard"));
                // In Arabic the first column (the image of the wide layout) and the first
                // field of a pair (the price) sit at the right.
                const bool rtl = QString::fromLatin1(language) == "ar";
                // Card and fields can have different parents, so their own x values cannot be
                // compared; both are mapped to the form first.
                const auto x = [this](const QWidget* w) {
                    return w->mapTo(form.get(), QPoint()).x();
                };
                // Comparing with rtl checks both directions at once: the card must be to the right
                // in Arabic and must not be in English or German. With one column there is no left
                // or right to compare.
                if (form->isTwoColumns())
                    EXPECT_EQ(rtl, x(card) > x(form->nameField())) << language << " at " << width;
                // Needs no such condition, as price and cost stand side by side at each of these
                // widths.
                EXPECT_EQ(rtl, x(form->priceField()) > x(form->costField()))
                    << language << " at " << width;
                for (const char* name : {"imageGallery", "imageCamera", "imageRemove"}) {
                    auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
                    const QRect inCard(button->mapTo(card, QPoint(0, 0)), button->size());
                    EXPECT_TRUE(card->rect().contains(inCard))
                        << name << " " << language << " at " << width;
                    // A widget is clipped by its direct parent too, so a button can lie inside the
                    // card and still be cut. geometry() is already in the parent's coordinates and
                    // needs no mapping.
                    EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()))
                        << name << " " << language << " at " << width;
                }
            }
        }
    }
}

// The section headings hold the whole height of their letters in every language, Arabic
// ones too, whose letters come from a font that reaches beyond the label font's line.
TEST_F(ProductFormTest, SectionHeadingsHoldTheInkOfTheirLetters) {
    const ScopedAppTheme theme;
    addBusiness();
    for (const char* language : {"en", "ar", "de"}) {
        mountFormIn(QLocale(QString::fromLatin1(language)), std::nullopt, 1280);
        const QList<QLabel*> headings =
            form->findChildren<QLabel*>(QStringLiteral("productFormHeader"));
        // Stops the test when the object name finds too few labels, since the loop below would
        // pass on an empty list.
        ASSERT_GE(headings.size(), 5) << language;
        for (QLabel* heading : headings) {
            // A hidden label may not have been laid out, so its height would say nothing.
            if (!heading->isVisible()) continue;
            // tightBoundingRect measures the letters of this very text, whereas the font's line
            // height could be smaller than the ink.
            const int ink = heading->fontMetrics().tightBoundingRect(heading->text()).height();
            EXPECT_GE(heading->contentsRect().height(), ink)
                << language << " " << heading->text().toStdString();
        }
    }
}
