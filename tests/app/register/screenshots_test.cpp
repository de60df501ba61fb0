// Pictures of the register for a person to look at; they assert nothing. Written only when
// TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QDir>
#include <QTest>

#include "features/business/providers/business_selection_provider.h"
#include "features/sales/presentation/register/cart_sheet.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "register_fixture.h"
#include "support/ui/shown_theme.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Seeds one fixed shop and saves grabs of the register and its dialogs as image files. The base
// fixture owns the screen, the cart and the container; a test mounts the screen first, fills the
// cart next and saves last.
class RegisterScreenshots : public RegisterFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // The skip returns before the base fixture is set up and keeps the test body from running,
        // so a normal run seeds nothing and writes no file.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        RegisterFixture::SetUp();
        QDir().mkpath(folder);
        applyAppTheme(AppTheme::light());
        // The credit, discount, service charge and tax settings are on so that the pictures show a
        // checkout with more than a plain sum.
        addBusiness({.name = "Harbour Café",
                     .allowCredit = true,
                     .discountEnabled = true,
                     .serviceChargePercent = 10,
                     .taxPercent = 7.5});
        addPaymentMethods({"Cash", "Card", "Mobile money"});
        addCustomer(QStringLiteral("Walk-In Customer"), true);
        // The id is kept because saveCartSheetAndCheckout builds its credit customer from it.
        credit = addCustomer(QStringLiteral("Amina Diallo"), false, QStringLiteral("555-0199"));
        const QString coffee = addCategory(QStringLiteral("Coffee"), QStringLiteral("coffee"));
        const QString bakery = addCategory(QStringLiteral("Bakery"), QStringLiteral("bakery"));
        const QString drinks = addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
        addProduct({.name = "Espresso", .priceMinor = 250, .stock = 40, .categoryId = coffee});
        addProduct({.name = "Flat white", .priceMinor = 380, .stock = 25, .categoryId = coffee});
        addProduct({.name = "Croissant", .priceMinor = 295, .stock = 12, .categoryId = bakery});
        // A long name together with a stock of zero, to show how a card copes with both.
        addProduct({.name = "Cinnamon roll with extra icing",
                    .priceMinor = 345,
                    .stock = 0,
                    .categoryId = bakery});
        addProduct({.name = "Orange juice",
                    .priceMinor = 420,
                    .stock = 8,
                    .barcode = "5001",
                    .categoryId = drinks});
        addProduct({.name = "Sparkling water",
                    .priceMinor = 180,
                    .categoryId = drinks,
                    .tracksStock = false});
        addProduct({.name = "Table service", .priceMinor = 100, .isService = true});
    }
    // Waits, then renders the widget with its children into a file in the folder. The suffix of
    // the name selects the image format, and a file of the same name is overwritten.
    void save(QWidget* widget, const QString& name) {
        // Lets the views' delayed layouts run, as they would before the next frame.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    // Espresso is tapped twice to get a line with quantity 2. The goods come to 2 × 2.50 + 2.95 +
    // 4.20 + 3.80 = 15.95 before service charge and tax.
    void fillCart() {
        tapCard(QStringLiteral("Espresso"));
        tapCard(QStringLiteral("Espresso"));
        tapCard(QStringLiteral("Croissant"));
        tapCard(QStringLiteral("Orange juice"));
        tapCard(QStringLiteral("Flat white"));
    }
    // Opens the dialog directly instead of through startCheckout, so no sale is waiting for its
    // result. The method names are passed by hand and repeat the seeded ones. The dialog deletes
    // itself on close, so the pointer must not be used after close().
    CheckoutPaymentDialog* dialogFor() {
        const BusinessEntity b = *container->read(effectiveBusinessProvider);
        auto* dialog = new CheckoutPaymentDialog(*container, b, {"Cash", "Card", "Mobile money"},
                                                 cart(), screen.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
    // The narrow register with its cart sheet open, then the split and the credit checkout;
    // `look` goes into the file names ("" or "dark_").
    void saveCartSheetAndCheckout(const QString& look) {
        screen->resize(700, 900);
        QCoreApplication::processEvents();
        // This name carries no look, so saving it in the dark run too would overwrite the light
        // picture.
        if (look.isEmpty()) save(screen.get(), QStringLiteral("register_700x900.png"));
        screen->openCartSheet();
        save(screen.get(),
             QStringLiteral("register_") + look + QStringLiteral("700x900_cart_sheet.png"));
        // Ends the sheet before the screen grows back to the wide size, so that it is not left
        // open behind the checkout dialogs.
        if (auto* sheet = screen->findChild<CartSheet*>()) sheet->finish(false);
        screen->resize(1280, 720);

        CheckoutPaymentDialog* split = dialogFor();
        split->setSplitEnabled(true);
        save(split, QStringLiteral("checkout_%1split.png").arg(look));
        split->close();

        CheckoutPaymentDialog* creditDialog = dialogFor();
        CustomerEntity customer;
        customer.id = credit;
        customer.name = QStringLiteral("Amina Diallo");
        // The customer is set before the toggle, because turning credit on without a named
        // customer brings up the picker instead.
        creditDialog->setCustomer(customer);
        creditDialog->onCreditSaleToggled(true);
        // Paying 10 leaves part of the total open, so the picture shows a partly paid credit sale.
        creditDialog->setPaidAmount(10);
        save(creditDialog, QStringLiteral("checkout_%1credit.png").arg(look));
        creditDialog->close();
    }
    QString folder;
    QString credit;
};

}  // namespace

TEST_F(RegisterScreenshots, RegisterAndCheckout) {
    mount(1280, 720);
    fillCart();
    save(screen.get(), QStringLiteral("register_1280x720.png"));

    // The breakpoints between the two sizes the register is laid out for.
    for (const QSize size : {QSize(800, 720), QSize(1100, 720), QSize(799, 720)}) {
        screen->resize(size);
        QCoreApplication::processEvents();
        save(screen.get(),
             QStringLiteral("register_%1x%2.png").arg(size.width()).arg(size.height()));
    }
    saveCartSheetAndCheckout(QString());
}

// The register, its cart sheet and the checkout in the dark theme.
TEST_F(RegisterScreenshots, RegisterAndCheckoutInDark) {
    // Set before mounting, so the screen is built in the dark theme from the start.
    showTheme(*container, AppTheme::dark());
    mount(1280, 720);
    fillCart();
    save(screen.get(), QStringLiteral("register_dark_1280x720.png"));
    saveCartSheetAndCheckout(QStringLiteral("dark_"));
    showTheme(*container, AppTheme::light());
}

// The same register in an Arabic window: names, prices and amounts start at the right.
TEST_F(RegisterScreenshots, RegisterInArabic) {
    // The register sits inside a window with its own locale, so it is the window that is resized,
    // grabbed and used as the dialog's parent.
    mountInWindow(QLocale(QStringLiteral("ar")), 1280, 720);
    fillCart();
    save(window.get(), QStringLiteral("register_ar_1280x720.png"));
    window->resize(700, 900);
    QCoreApplication::processEvents();
    save(window.get(), QStringLiteral("register_ar_700x900.png"));
    window->resize(1280, 720);
    QCoreApplication::processEvents();
    const BusinessEntity b = *container->read(effectiveBusinessProvider);
    auto* split = new CheckoutPaymentDialog(*container, b, {"Cash", "Card", "Mobile money"}, cart(),
                                            window.get());
    split->setAttribute(Qt::WA_DeleteOnClose);
    split->show();
    split->setSplitEnabled(true);
    // Turning the split on gives two lines; this adds a third.
    split->addSplitLine();
    save(split, QStringLiteral("checkout_ar_split.png"));
    split->close();
}

// The longer German words: the split editor with three lines, the method tiles and the
// customer picker's quick add at 700 px.
TEST_F(RegisterScreenshots, CheckoutInGerman) {
    mountInWindow(QLocale(QStringLiteral("de")), 700, 900);
    fillCart();
    const BusinessEntity b = *container->read(effectiveBusinessProvider);
    auto* dialog = new CheckoutPaymentDialog(*container, b, {"Cash", "Card", "Mobile money"},
                                             cart(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Saved before the split is turned on, while the dialog still shows the method tiles.
    save(dialog, QStringLiteral("checkout_de_methods.png"));
    dialog->setSplitEnabled(true);
    dialog->addSplitLine();
    save(dialog, QStringLiteral("checkout_de_split.png"));
    dialog->close();
    // Built directly instead of through the credit toggle, so it needs no checkout dialog behind
    // it. Like the dialogs, it deletes itself on close.
    auto* picker = new CustomerPickerSheet(container->read(appThemeProvider), {}, std::nullopt,
                                           business, nullptr, nullptr, window.get());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
    // Switches to the quick add form, whose longer German labels have to fit the 700 px window.
    picker->setQuickAddMode(true);
    save(picker, QStringLiteral("customer_picker_de_quick_add.png"));
    picker->close();
}
