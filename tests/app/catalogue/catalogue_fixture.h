/*
 * Mounts the products list and the product form on the container and database that the register
 * fixture provides, with the picture chooser and the barcode camera replaced by fakes. SetUp()
 * fills `services`, which the mount helpers hand to the screens; each helper keeps its screen in a
 * member, shows it and by default pumps until its first data is in. Helpers that read or click the
 * grid go through `list`, so a list must be mounted before they are called. TearDown() destroys
 * the screens before the base fixture goes.
 */
#pragma once

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/register/register_fixture.h"
#include "core/utils/local_asset_paths.h"
#include "features/auth/domain/auth_session_notifier.h"
#include "features/categories/presentation/categories_list_screen.h"
#include "features/categories/presentation/new_category_dialog.h"
#include "features/products/presentation/product_form_screen.h"
#include "features/products/presentation/product_list_grid.h"
#include "features/products/presentation/products_list_screen.h"

// Stands in for the file dialog: hands out the file the test chose, or none.
class FakeImagePicker : public ImageFilePicker {
public:
    // Notes the source before answering, so a test can check how often and from where a picture
    // was asked for. `next` is not used up: the same file is given on each further call until the
    // test changes it.
    std::optional<QString> pick(QWidget*, ImagePickerSource source) override {
        sources.push_back(source);
        return next;
    }
    std::optional<QString> next;
    std::vector<ImagePickerSource> sources;
};

// A camera that reports what the test tells it.
class FakeScanner : public CameraBarcodeScanner {
public:
    void start() override { started = true; }
    bool started = false;
};

// The catalogue screens in a top-level window over a real database file, with the
// application's data folder in the test's folder.
class CatalogueFixture : public RegisterFixture {
protected:
    void SetUp() override {
        RegisterFixture::SetUp();
        // Qt on Linux resolves its data locations from this variable at each request. It belongs
        // to the whole process, which is why TearDown() unsets it again.
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("share")).toUtf8());
        // `picker` keeps the concrete type, so a test can set `next` and read `sources` on the
        // object the screens ask.
        picker = std::make_shared<FakeImagePicker>();
        services.imagePicker = picker;
        services.newCategory = [](ProviderContainer& c, const QString& businessId, QWidget* parent,
                                  auto done) {
            showNewCategoryDialog(c, businessId, parent, std::move(done));
        };
        services.scannerFactory = [this] {
            // The plain pointer is taken before ownership moves to the caller. `lastScanner` keeps
            // nothing alive: use it only while the owner of the scanner exists.
            auto scanner = std::make_unique<FakeScanner>();
            lastScanner = scanner.get();
            return std::unique_ptr<CameraBarcodeScanner>(std::move(scanner));
        };
    }
    void TearDown() override {
        // The screens were built on the container, and some sit inside the language window, so
        // they go while both still exist.
        list.reset();
        categoriesScreen.reset();
        form.reset();
        // Objects released with deleteLater(), such as closed dialogs, would otherwise wait for an
        // event loop that no longer runs in this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterFixture::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }

    // Logs in through the session notifier without a PIN. The entity is made up here, not read
    // from the database, and takes the value `business` has at the time of the call.
    void signIn(const QString& staffId = QStringLiteral("staff-1")) {
        StaffEntity staff;
        staff.id = staffId;
        staff.businessId = business;
        staff.displayName = QStringLiteral("Ada");
        staff.role = StaffRole::admin;
        auto future = notifierOf(*container, authSessionProvider).login(staff);
        EXPECT_TRUE(pumpUntil([&] { return future.isFinished(); }));
    }

    ProductsListScreen* mountList(int width = 1280, int height = 800,
                                  std::shared_ptr<ProductCsvActions> csv = {}, bool wait = true) {
        list = std::make_unique<ProductsListScreen>(*container, nullptr, std::move(csv), services);
        list->resize(width, height);
        list->show();
        if (wait) {
            // An empty catalogue never gets rows, so its visible empty state ends the wait as
            // well. With `wait` false the list may still be loading when it is returned.
            EXPECT_TRUE(pumpUntil([this] {
                return list->model()->rowCount() > 0 ||
                       list->findChild<QWidget*>(QStringLiteral("productsEmpty"))->isVisible();
            }));
        }
        return list.get();
    }
    QStringList gridNames() const {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            names << list->model()->productAt(row).name;
        }
        return names;
    }
    // The name must match exactly; of several products with one name the first row is given, and
    // -1 when there is none.
    int rowOf(const QString& name) const {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->productAt(row).name == name) return row;
        }
        return -1;
    }
    void clickCardAt(const QString& name,
                     const std::function<QPointF(const ProductCardGeometry&)>& where) {
        const int row = rowOf(name);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_GE(row, 0) << name.toStdString();
        const ProductCardGeometry g = list->grid()->cardGeometry(row);
        QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, where(g).toPoint());
    }

    // A window that holds the app's language, as under the root view, for one screen built
    // inside it (showInLanguageWindow).
    QWidget* languageWindow(const QLocale& language) {
        window = std::make_unique<QWidget>();
        scope = new AppLocalizationsScope({language}, window.get());
        // The direction holds for the whole application, so dialogs opened over this window turn
        // with it.
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        auto* layout = new QVBoxLayout(window.get());
        // With the default margins the screen would get less than the width a test asks for, and
        // its width limits would be tested at the wrong place.
        layout->setContentsMargins(0, 0, 0, 0);
        return window.get();
    }
    void showInLanguageWindow(QWidget* content, int width, int height) {
        window->layout()->addWidget(content);
        window->resize(width, height);
        window->show();
    }
    ProductsListScreen* mountListIn(const QLocale& language, int width, int height = 800) {
        // The old list is a child of the old language window, which languageWindow() deletes. Were
        // it not released first, the window would delete it and `list` would then delete it a
        // second time.
        list.reset();
        list = std::make_unique<ProductsListScreen>(*container, languageWindow(language), nullptr,
                                                    services);
        showInLanguageWindow(list.get(), width, height);
        // Unlike in mountList(), only rows end this wait, so a product must have been added
        // before.
        EXPECT_TRUE(pumpUntil([this] { return list->model()->rowCount() > 0; }));
        return list.get();
    }
    ProductFormScreen* mountFormIn(const QLocale& language, std::optional<QString> productId,
                                   int width, int height = 900) {
        form.reset();
        form = std::make_unique<ProductFormScreen>(*container, business, std::move(productId),
                                                   services, languageWindow(language));
        showInLanguageWindow(form.get(), width, height);
        EXPECT_TRUE(pumpUntil([this] { return form->page() != ProductFormScreen::Page::loading; }));
        return form.get();
    }

    ProductFormScreen* mountForm(std::optional<QString> productId = std::nullopt, int width = 1100,
                                 int height = 900) {
        form = std::make_unique<ProductFormScreen>(*container, business, std::move(productId),
                                                   services);
        form->resize(width, height);
        form->show();
        // Any page but the loading one ends the wait; a test that needs the fields still has to
        // check which page came.
        EXPECT_TRUE(pumpUntil([this] { return form->page() != ProductFormScreen::Page::loading; }));
        return form.get();
    }
    // Waits until the form has closed itself after a save.
    bool waitForClose(QWidget* w) {
        // `w` is a plain pointer and must outlive the wait. A widget that may delete itself on
        // closing needs a QPointer instead.
        return pumpUntil([w] { return !w->isVisible(); });
    }
    QString text(const QString& sql, std::vector<SqliteValue> args = {}) {
        return run([sql, args](DbSession& s) {
            // A value that is not text, such as NULL or a number, comes back as an empty string.
            const SqliteValue v = s.selectValue(sql, args);
            return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
        });
    }
    // A picture file of a given size in the test's folder.
    QString picture(int width, int height, const QString& name = QStringLiteral("pick.png")) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = dir.file(name);
        // The file type follows the ending of `name`. Two calls with the default name write the
        // same file.
        image.save(path);
        return path;
    }
    QString supportFolder() const { return LocalAssetPaths::supportRoot().path(); }

    std::shared_ptr<FakeImagePicker> picker;
    FakeScanner* lastScanner = nullptr;
    ProductFormServices services;
    std::unique_ptr<ProductsListScreen> list;
    std::unique_ptr<CategoriesListScreen> categoriesScreen;
    std::unique_ptr<ProductFormScreen> form;
};
