// The register and checkout speak the app's current language everywhere, and lay Latin
// names and amounts out from the start side in a right-to-left window.
#include <QAbstractItemView>
#include <QComboBox>
#include <QSet>

#include "features/business/providers/business_selection_provider.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/barcode_scan_screen.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_keys.h"
#include "register_fixture.h"
#include "shared/layout_start_text.h"
#include "shared/on_screen_keyboard.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Every text a person or assistive technology meets in `root` and the widgets below it that
// are not hidden: labels, buttons, tooltips, accessible names, placeholders, window titles,
// drop-down entries and the items of list views.
QStringList shownTexts(QWidget* root) {
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) && w != root) continue;
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (w->isWindow()) texts << w->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts << edit->placeholderText();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                // A card reads "name, price, stock": each part on its own.
                texts << index.data(Qt::AccessibleTextRole).toString().split(QStringLiteral(", "));
                texts << index.data(Qt::DisplayRole).toString();
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts of `before` that `after` says differently: every plain text of the catalogue,
// and the texts with parameters that these screens show, filled as they are here.
QSet<QString> textsOnlyIn(const QLocale& before, const QLocale& after) {
    const auto a = lookupAppLocalizations(before);
    const auto b = lookupAppLocalizations(after);
    QSet<QString> only;
    auto add = [&only](const QString& x, const QString& y) {
        if (x != y) only.insert(x);
    };
#define TALLYMAR_COMPARE_PLAIN(key) add(a->key(), b->key());
    APP_LOCALIZATIONS_PLAIN_KEYS(TALLYMAR_COMPARE_PLAIN)
#undef TALLYMAR_COMPARE_PLAIN
    for (int n : {1, 2, 3, 8, 40}) {
        add(a->stockCount(n), b->stockCount(n));
        add(a->cartWithCount(n), b->cartWithCount(n));
        add(a->orderLineAndItems(n, n), b->orderLineAndItems(n, n));
    }
    add(a->orderLineAndItems(2, 3), b->orderLineAndItems(2, 3));
    add(a->serviceWithPercent(QStringLiteral("10%")), b->serviceWithPercent(QStringLiteral("10%")));
    add(a->taxWithPercent(QStringLiteral("7.5%")), b->taxWithPercent(QStringLiteral("7.5%")));
    add(a->creditSaleForCustomer(QStringLiteral("Amina")),
        b->creditSaleForCustomer(QStringLiteral("Amina")));
    return only;
}

class LanguageAndDirectionTest : public RegisterFixture {
protected:
    void setUpShop() {
        addBusiness({.allowCredit = true,
                     .discountEnabled = true,
                     .serviceChargePercent = 10,
                     .taxPercent = 7.5});
        addPaymentMethods({"cash", "card"});
        addCustomer(QStringLiteral("Walk-In Customer"), true);
        amina = addCustomer(QStringLiteral("Amina"));
        const QString drinks = addCategory(QStringLiteral("Drinks"));
        addProduct({.name = "Tea", .priceMinor = 250, .stock = 40, .categoryId = drinks});
        addProduct({.name = "Water", .priceMinor = 100, .tracksStock = false});
        addProduct({.name = "Delivery", .priceMinor = 500, .isService = true});
        addProduct({.name = "Cake", .priceMinor = 300, .stock = 0});
    }
    // Fails with every text of `before` still shown in one of the windows.
    void expectNoneLeft(const QList<QWidget*>& roots, const QLocale& before, const QLocale& after) {
        const QSet<QString> old = textsOnlyIn(before, after);
        QStringList left;
        for (QWidget* root : roots) {
            for (const QString& text : shownTexts(root)) {
                if (old.contains(text)) left << root->objectName() + QStringLiteral(": ") + text;
            }
        }
        // The keyboard's delete key speaks the toolkit's own word, which follows the toolkit's
        // translations (loaded by the root view, not here).
        left.removeAll(QStringLiteral(": ") + OnScreenKeyboard::toolkitDeleteLabel());
        left.removeDuplicates();
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
    }
    CheckoutPaymentDialog* openCheckout() {
        const BusinessEntity b = *container->read(effectiveBusinessProvider);
        showCheckoutPaymentDialog(screen.get(), *container, b, {"cash", "card"}, cart());
        CheckoutPaymentDialog* dialog = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            return (dialog = screen->window()->findChild<CheckoutPaymentDialog*>()) != nullptr;
        }));
        return dialog;
    }
    QString amina;
};

}  // namespace

TEST_F(LanguageAndDirectionTest, ALiveRegisterAndCheckoutChangeLanguageEverywhere) {
    setUpShop();
    mountInWindow(QLocale(QStringLiteral("en")));
    tapCard(QStringLiteral("Tea"));
    tapCard(QStringLiteral("Tea"));
    tapCard(QStringLiteral("Water"));
    CheckoutPaymentDialog* dialog = openCheckout();
    ASSERT_TRUE(dialog);
    dialog->setSplitEnabled(true);
    dialog->addSplitLine();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("splitAmount")),
                      Qt::LeftButton);
    AmountInputDialog* amount = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (amount = dialog->findChild<AmountInputDialog*>()) != nullptr; }));
    EXPECT_EQ(amount->windowTitle(), "Amount");

    const QLocale en(QStringLiteral("en")), de(QStringLiteral("de")), fr(QStringLiteral("fr"));
    switchLanguage(de);
    expectNoneLeft({window.get(), dialog, amount}, en, de);
    EXPECT_EQ(screen->searchField()->placeholderText(),
              lookupAppLocalizations(de)->searchNameSkuBarcode());

    // The other modes of the open dialog were built in English and are shown only now.
    amount->reject();
    CustomerEntity customer;
    customer.id = amina;
    customer.name = QStringLiteral("Amina");
    dialog->setCustomer(customer);
    dialog->onCreditSaleToggled(true);
    dialog->setPaidAmount(1);
    expectNoneLeft({dialog}, en, de);

    // The narrow layout's cart sheet and floating button, the scan page and the keyboard,
    // after one more change.
    switchLanguage(fr);
    dialog->reject();
    window->resize(700, 900);
    QCoreApplication::processEvents();
    screen->openCartSheet();
    QTest::mouseClick(screen->keyboardToggle(), Qt::LeftButton);
    QTest::mouseClick(screen->scanButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->window()->findChild<BarcodeScanScreen*>());
    expectNoneLeft({window.get()}, de, fr);
    expectNoneLeft({window.get()}, en, fr);
}

TEST_F(LanguageAndDirectionTest, ARegisterBuiltBeforeItIsPlacedSpeaksTheWindowsLanguage) {
    setUpShop();
    const QLocale en(QStringLiteral("en")), es(QStringLiteral("es"));
    mountInWindow(es, 1280, 720, /*place=*/false);
    tapCard(QStringLiteral("Tea"));
    expectNoneLeft({window.get()}, en, es);
    EXPECT_EQ(screen->sideCartPanel()->checkoutButton()->text(),
              lookupAppLocalizations(es)->completeSale());
}

// In an Arabic window a Latin name and its amounts sit at the right, the start side, like
// the Arabic texts around them; in an English one at the left.
TEST_F(LanguageAndDirectionTest, LatinNamesAndAmountsStartAtTheLayoutsStartSide) {
    addBusiness({.name = "Corner Shop"});
    addProduct({.name = "Tea", .priceMinor = 250});
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        mountInWindow(QLocale(QLatin1String(code)));
        const bool rtl = QLatin1String(code) == QLatin1String("ar");
        ASSERT_EQ(screen->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        tapCard(QStringLiteral("Tea"));
        QCoreApplication::processEvents();

        // Labels: the business name, the cart line's name and the total's amount.
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        for (const char* name : {"posTitle", "cartLineName", "cartLineUnitPrice"}) {
            QLabel* label = screen->findChild<QLabel*>(QLatin1String(name));
            ASSERT_TRUE(label) << name;
            EXPECT_EQ(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                      start | Qt::AlignAbsolute)
                << name;
        }

        // The painted card: the name's ink lies in the start half of its card.
        ProductGridView* grid = screen->productGrid();
        const QRect card = grid->visualRect(screen->productModel()->index(0));
        const QImage image = renderWidget(grid->viewport());
        const QColor ink = container->read(appThemeProvider).colorScheme.onSurface;
        int first = -1, last = -1;
        // The name's line sits under the image, in the lower half of the card.
        for (int y = card.center().y(); y < card.bottom(); ++y) {
            for (int x = card.left(); x <= card.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) +
                        qAbs(c.blue() - ink.blue()) <
                    60) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
            }
        }
        ASSERT_GE(first, 0) << "no name drawn";
        if (rtl) {
            EXPECT_GT(first, card.center().x()) << "the name starts at the right";
        } else {
            EXPECT_LT(last, card.center().x()) << "the name starts at the left";
        }
        screen.reset();
        window.reset();
        notifierOf(*container, posCartProvider).clear();
    }
}

TEST_F(LanguageAndDirectionTest, TheScanPagesBackArrowPointsToTheStartAndIsABackButton) {
    addBusiness();
    mountInWindow(QLocale(QStringLiteral("ar")));
    QTest::mouseClick(screen->scanButton(), Qt::LeftButton);
    auto* scan = screen->window()->findChild<BarcodeScanScreen*>();
    ASSERT_TRUE(scan);
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(scan->backButton()->accessibleName(), ar->back());
    EXPECT_EQ(scan->backButton()->toolTip(), ar->back());
    // At the right edge of the bar, pointing right.
    EXPECT_GT(scan->backButton()->mapTo(scan, QPoint(0, 0)).x(), scan->width() / 2);
    QTest::mouseClick(scan->backButton(), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !screen->window()->findChild<BarcodeScanScreen*>(); }));
}

// In Arabic the split's signed difference stays "-$x" inside its sentence.
TEST_F(LanguageAndDirectionTest, TheSplitDifferenceIsALeftToRightRunInArabic) {
    setUpShop();
    mountInWindow(QLocale(QStringLiteral("ar")));
    tapCard(QStringLiteral("Water"));
    CheckoutPaymentDialog* dialog = openCheckout();
    ASSERT_TRUE(dialog);
    dialog->setSplitEnabled(true);
    dialog->setSplitAmount(0, 0.1);
    dialog->setSplitAmount(1, 0.2);
    const QString status = dialog->findChild<QLabel*>(QStringLiteral("splitStatus"))->text();
    const qsizetype start = status.indexOf(QChar(0x2066));
    ASSERT_GE(start, 0) << status.toStdString();
    const qsizetype end = status.indexOf(QChar(0x2069), start);
    ASSERT_GT(end, start) << status.toStdString();
    EXPECT_TRUE(status.mid(start + 1, end - start - 1).startsWith(QStringLiteral("-$")))
        << status.toStdString();
}

// In Arabic a customer's name inside "Credit sale — ..." is a run of its own, in the direction
// of its first letter, so a Latin name with a bracket keeps its order; in English the
// sentence has no marks.
TEST_F(LanguageAndDirectionTest, TheCreditCustomersNameIsARunOfItsOwnInArabic) {
    setUpShop();
    mountInWindow(QLocale(QStringLiteral("ar")));
    tapCard(QStringLiteral("Water"));
    CheckoutPaymentDialog* dialog = openCheckout();
    ASSERT_TRUE(dialog);
    const auto label = [dialog] {
        return dialog->findChild<QLabel*>(QStringLiteral("creditCustomer"))->text();
    };
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    for (const QString& name : {QStringLiteral("Bob (VIP)"), QStringLiteral("أمينة 2")}) {
        CustomerEntity customer;
        customer.id = amina;
        customer.name = name;
        dialog->setCustomer(customer);
        dialog->onCreditSaleToggled(true);
        ASSERT_TRUE(dialog->isCreditSale());
        EXPECT_EQ(label(), ar->creditSaleForCustomer(QChar(0x2068) + name + QChar(0x2069)))
            << name.toStdString();
    }
    switchLanguage(QLocale(QStringLiteral("en")));
    EXPECT_EQ(label(), "Credit sale — أمينة 2");
}

// In Arabic the rates stay "10%" and "7.5%" inside their labels, set off as left-to-right
// runs, and drop the marks again once the window reads left to right; the line count under
// the title keeps room for the taller Arabic letters.
TEST_F(LanguageAndDirectionTest, CartRatesAreLeftToRightRunsAndTheCountKeepsItsLetters) {
    setUpShop();
    mountInWindow(QLocale(QStringLiteral("ar")));
    tapCard(QStringLiteral("Tea"));
    tapCard(QStringLiteral("Tea"));
    tapCard(QStringLiteral("Water"));
    QCoreApplication::processEvents();
    CartPanel* panel = screen->sideCartPanel();
    auto label = [panel](const char* name) {
        return panel->findChild<QLabel*>(QLatin1String(name));
    };
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(label("cartServiceLabel")->text(),
              ar->serviceWithPercent(lri + QStringLiteral("10%") + pdi));
    EXPECT_EQ(label("cartTaxLabel")->text(),
              ar->taxWithPercent(lri + QStringLiteral("7.5%") + pdi));

    QLabel* count = label("cartSubtitle");
    const QFontMetrics metrics = count->fontMetrics();
    EXPECT_GE(count->contentsRect().height(), metrics.height()) << count->text().toStdString();
    EXPECT_GE(count->contentsRect().height(), metrics.tightBoundingRect(count->text()).height())
        << count->text().toStdString();

    switchLanguage(QLocale(QStringLiteral("en")));
    EXPECT_EQ(label("cartServiceLabel")->text(), "Service (10%)");
    EXPECT_EQ(label("cartTaxLabel")->text(), "Tax (7.5%)");
}
