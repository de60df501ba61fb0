#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "core/assets/logo_image_guard.h"
#include "core/assets/product_image_pixmap.h"
#include "core/printing/receipt_asset_locator.h"
#include "features/sales/presentation/receipt_preview_card.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "print_env_fixture.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/app_snack_overlay.h"
#include "shared/busy_button.h"
#include "support/sample_receipts.h"
#include "support/temp_dir.h"
#include "support/ui/notice_waits.h"
#include "support/ui/picture_files.h"
#include "ui/theme/app_theme.h"

namespace {

// Whether the kept copy of the logo file is ready, read or refused; asking starts its reading.
bool logoRead(const QString& file) { return fittedPicturePixmap(file, QSize(8, 8)).ready; }

// A JPEG's flat red, give or take its compression.
bool isLogoRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
// The same slack on the other channel. No colour passes both tests, since red needs its red
// channel above 200 and blue needs it below 60.
bool isLogoBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

// Each test starts with a printer named Kitchen at AA:BB already saved; the printing tests look
// for that name in the banner and that address in the list of connects.
class ReceiptSheet : public PrintEnvFixture {
protected:
    // The base set-up comes first, and the settings are saved before any test opens a sheet, so
    // every sheet starts out knowing the printer.
    void SetUp() override {
        PrintEnvFixture::SetUp();
        PrinterSettings s;
        s.connectionType = PrinterConnectionType::bluetooth;
        s.bluetoothAddress = "AA:BB";
        s.bluetoothName = "Kitchen";
        save(s);
    }
    // Finds the sheet by name, so the result is null when none was made. An earlier sheet still
    // waiting for its deletion has the same name and could be found instead, which is why tests
    // that reopen flush deferred deletes first.
    SaleReceiptSheet* open(const ReceiptData& r = sampleReceipt(),
                           const QString& number = "TM-T1-00042") {
        closed = showSaleReceiptSheet(&window, container, r, number);
        return window.findChild<SaleReceiptSheet*>("receiptSheet");
    }
    // Matches name and type together: a widget of that name but of another class gives null, not a
    // wrong cast.
    template <class W = QWidget>
    W* child(SaleReceiptSheet* sheet, const char* name) {
        return sheet->findChild<W*>(QString::fromLatin1(name));
    }
    // An empty string stands for a hidden banner. isVisibleTo asks whether the banner would show
    // if the sheet did, so the answer does not depend on the window being on screen.
    QString bannerText(SaleReceiptSheet* sheet) {
        auto* banner = child(sheet, "printerStatusBanner");
        return banner->isVisibleTo(sheet) ? child<QLabel>(sheet, "printerStatusText")->text()
                                          : QString();
    }
    // What leads the banner: "spinner" or the name of its icon.
    QString bannerLeading(SaleReceiptSheet* sheet) {
        // The spinner is asked first, so it wins if both should be visible; an empty string means
        // that neither leads the banner.
        if (child(sheet, "printerStatusSpinner")->isVisibleTo(sheet)) return "spinner";
        auto* icon = child<AppIconWidget>(sheet, "printerStatusIcon");
        return icon->isVisibleTo(sheet) ? appIconName(icon->icon()) : QString();
    }
    // Several rounds, since handling one event may post another. Outside an event loop
    // processEvents leaves deferred deletes alone, so a test that needs a closed sheet gone sends
    // those itself.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Belongs to the sheet opened last; each open() overwrites it.
    QFuture<void> closed;
};

TEST(ReceiptPreviewHeight, IsClampedTo240Through400) {
    // 336 of 800 is 42 percent. At that rate 500 would give 210, which is raised to 240, and 2000
    // would give 840, which is cut to 400.
    const std::pair<int, int> cases[] = {{500, 240}, {800, 336}, {2000, 400}};
    for (auto [window, max] : cases) EXPECT_EQ(receiptPreviewMaxHeight(window), max);
}

TEST(ReceiptPrinterLabel, NamesTheChosenPrinter) {
    struct Case {
        PrinterConnectionType type;
        std::optional<QString> name, address;
        QString expected;
    };
    // A Bluetooth printer without a name goes by its address, but a name of blanks goes to the
    // fallback and not to the address. Names and addresses are trimmed. A network printer goes by
    // its address even when a name is there, and a USB printer by its name first, then its device
    // id.
    const Case cases[] = {
        {PrinterConnectionType::bluetooth, std::nullopt, QString("AA:BB"), "AA:BB"},
        {PrinterConnectionType::bluetooth, QString("  "), QString("AA:BB"), "Printer"},
        {PrinterConnectionType::bluetooth, std::nullopt, std::nullopt, "Printer"},
        {PrinterConnectionType::bluetooth, QString(" Kitchen "), QString("AA:BB"), "Kitchen"},
        {PrinterConnectionType::network, QString("x"), QString(" 10.0.0.2 "), "10.0.0.2"},
        {PrinterConnectionType::usb, std::nullopt, QString("system-printer:P"), "system-printer:P"},
        {PrinterConnectionType::usb, QString("Desk"), QString("system-printer:P"), "Desk"},
    };
    for (const auto& c : cases) {
        PrinterSettings s;
        s.connectionType = c.type;
        // The fields of all connection types are filled alike, so the type alone decides which are
        // used: the network case has the name "x" in the others' fields and must still give its
        // address.
        s.bluetoothName = s.usbDeviceName = c.name;
        s.bluetoothAddress = s.usbDeviceId = s.networkIpAddress = c.address;
        EXPECT_EQ(receiptPrinterLabel(s, "Printer"), c.expected);
    }
}

// The preview card reads the business logo through the size guard: a logo of absurd size
// shows the storefront, one within the guard its picture, once its file has been read.
TEST(ReceiptPreviewCard, ReadsTheLogoThroughTheSizeGuard) {
    TempDir dir;
    // The two pictures lie on either side of the guard: 5000 a side is refused, 4096 a side is
    // still read.
    ASSERT_TRUE(picture_files::write(dir.file("huge.png"), picture_files::png(5000, 5000)));
    ASSERT_TRUE(picture_files::write(dir.file("large.png"), picture_files::png(4096, 4096)));
    const ReceiptAssetLocator assets({dir.path()}, {dir.path()});
    const auto texts = lookupAppLocalizations(QLocale(QLocale::English));
    // Makes a new card for each logo and returns the colour at the middle of its 52 by 52 tile.
    // The card is never shown; grab() makes the tile paint into a picture.
    const auto centreOfTile = [&](const QString& logo) {
        ReceiptData r = sampleReceipt();
        r.business.logo = logo;
        SaleReceiptPreviewCard card(AppTheme::light(), r, *texts, assets);
        card.resize(360, card.sizeHint().height());
        auto* tile = card.findChild<QWidget*>("previewLogoTile");
        if (!tile) return QColor();
        // The tile must be grabbed after this wait, or it would show the storefront for a good
        // logo too. A refused file also counts as ready, so the wait ends for the huge picture as
        // well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return logoRead(*assets.resolve(logo)); }, 60'000));
        return tile->grab().toImage().pixelColor(26, 26);
    };
    EXPECT_NE(centreOfTile("huge.png").rgb(), QColor(Qt::red).rgb()) << "refused: the storefront";
    EXPECT_EQ(centreOfTile("large.png").rgb(), QColor(Qt::red).rgb());
    ASSERT_TRUE(picture_files::write(dir.file("vector.png"), picture_files::svg()));
    EXPECT_NE(centreOfTile("vector.png").rgb(), QColor(Qt::red).rgb()) << "a vector logo is drawn";

    // Decoded at the tile's size, never at the picture's.
    EXPECT_EQ(readFittedLogo(dir.file("large.png"), QSize(52, 52)).size(), QSize(52, 52));
    // The longer side sets the scale: 2000 becomes 104, so 400 becomes 20.8, which rounds to 21.
    ASSERT_TRUE(picture_files::write(dir.file("wide.png"), picture_files::png(2000, 400)));
    EXPECT_EQ(readFittedLogo(dir.file("wide.png"), QSize(104, 104)).size(), QSize(104, 21));
    ASSERT_TRUE(picture_files::write(dir.file("small.png"), picture_files::png(30, 20)));
    EXPECT_EQ(readFittedLogo(dir.file("small.png"), QSize(52, 52)).size(), QSize(30, 20))
        << "a small logo is drawn larger, not read larger";
    // The guard holds for direct reading too: a refused file gives a null picture, not a smaller
    // one.
    EXPECT_TRUE(readFittedLogo(dir.file("huge.png"), QSize(52, 52)).isNull());
}

// After each sale the sheet opens and paints at once, its logo tile showing the storefront while
// a large logo is read aside; the logo then appears on screen by itself. The next sale's sheet
// draws it from the copy already read, and a logo file replaced under the same name is read anew
// and shown, never the old one.
TEST_F(ReceiptSheet, ALargeLogoIsReadAsideOnceAndAppearsWhenRead) {
    TempDir dir;
    const QString file = dir.file("logo.jpg");
    ASSERT_TRUE(picture_files::write(file, picture_files::jpeg(4000, 4000)));
    // Done before any sheet opens, so that the bare name logo.jpg is looked for in the temporary
    // folder.
    assets = ReceiptAssetLocator({dir.path()}, {dir.path()});
    // canonicalFilePath follows symbolic links, which the path of a temporary folder may hold. It
    // gives an empty string for a file that does not exist, so the picture is written first.
    const QString resolved = QFileInfo(file).canonicalFilePath();
    ReceiptData r = sampleReceipt();
    r.business.logo = QStringLiteral("logo.jpg");
    // The centre of the tile as the window shows it, without painting anything anew.
    const auto onScreen = [&](QWidget* tile) {
        const QPoint centre = tile->mapTo(&window, tile->rect().center());
        const QImage shown =
            window.screen()->grabWindow(window.winId(), centre.x(), centre.y(), 1, 1).toImage();
        // An invalid colour has all channels at zero and passes neither colour test, so a grab
        // that yields nothing just lets the caller's wait go on.
        return shown.isNull() ? QColor() : shown.pixelColor(0, 0);
    };
    // Opens one sheet, compares its first paint with the state of the logo, waits for the picture
    // if it was still being read, and closes the sheet. Returns whether the logo was ready at that
    // first paint: false is expected for a new or replaced file, true for one already read.
    const auto sale = [&](const char* step, auto isLogo) {
        SCOPED_TRACE(step);
        SaleReceiptSheet* sheet = open(r);
        QWidget* tile = sheet ? child(sheet, "previewLogoTile") : nullptr;
        if (!tile) {
            ADD_FAILURE() << "no sheet with a logo tile";
            return false;
        }
        // What the tile paints as the sheet is shown, before any event has been handled.
        const QColor first = tile->grab().toImage().pixelColor(26, 26);
        // Asked only after the sheet has opened and painted. Since asking starts the reading, an
        // earlier question would begin it in the sheet's place, and the first paint would no
        // longer show what the sheet does by itself.
        const bool alreadyRead = logoRead(resolved);
        EXPECT_EQ(isLogo(first), alreadyRead) << first.name().toStdString();
        if (!alreadyRead) {
            // Both colours are ruled out, whichever is expected, so that after the replacement the
            // old red picture is caught here as well.
            EXPECT_FALSE(isLogoRed(first) || isLogoBlue(first)) << first.name().toStdString();
            // Two waits keep two failures apart: this one ends when the copy is ready, the next
            // when the tile has put it on the screen.
            EXPECT_TRUE(QTest::qWaitFor([&] { return logoRead(resolved); }, 60'000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return isLogo(onScreen(tile)); }, 60'000))
                << "the tile is repainted once its logo is read";
        }
        sheet->close();
        settle();
        // Without this the next open() could find the closed sheet by name and test the wrong
        // tile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alreadyRead;
    };
    // Reading pixels from the screen needs a window that is really on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(sale("first sale", isLogoRed)) << "the logo was read on the screen's thread";
    EXPECT_TRUE(sale("next sale", isLogoRed)) << "the logo was read again";

    ASSERT_TRUE(picture_files::write(file, picture_files::jpeg(3000, 3000, Qt::blue)));
    QFile touched(file);
    // ReadWrite keeps the picture just written; WriteOnly would empty the file. It has to be open
    // for its time to be set.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // One minute ahead makes the new file's time differ from the old one's even if both were
    // written within one tick of the file system's clock.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_FALSE(sale("replaced logo", isLogoBlue));
}

TEST_F(ReceiptSheet, PreviewShowsWhatTheReceiptHolds) {
    struct Case {
        std::function<void(ReceiptData&)> change;
        QStringList present, absent;
        QStringList payments;
    };
    // The cases are the plain sample, one with every optional row, and one with as little as
    // possible. Each lists the rows that must exist, those that must not, and the payment rows as
    // method and amount.
    const Case cases[] = {
        {[](ReceiptData&) {},
         {"previewCashier", "previewAddress", "previewPhone"},
         {"previewPaidRow", "previewBalanceBox", "previewDiscountRow", "previewServiceChargeRow",
          "previewTaxRow"},
         {"Cash $7.25"}},
        {[](ReceiptData& r) {
             r.payments = QList<ReceiptPaymentLine>{{"Card", 5}};
             r.balanceDue = 0.01;
             r.discount = 1;
             r.serviceCharge = 0.5;
             r.tax = 0.25;
             // Two blanks still give a cashier line, while the empty name in the next case gives
             // none. The address is treated differently: there two blanks are enough to hide it.
             r.cashierName = "  ";
         },
         {"previewPaidRow", "previewBalanceBox", "previewDiscountRow", "previewServiceChargeRow",
          "previewTaxRow", "previewCashier"},
         {},
         {"Card $5.00"}},
        {[](ReceiptData& r) {
             // An empty list still gives one payment row, Cash for the whole $7.25.
             r.payments = QList<ReceiptPaymentLine>{};
             // Half a cent shows neither balance box nor paid row, while the 0.01 of the case
             // before shows both.
             r.balanceDue = 0.005;
             r.cashierName = "";
             r.business.address = "  ";
             r.business.phone.reset();
         },
         {},
         {"previewPaidRow", "previewBalanceBox", "previewCashier", "previewAddress",
          "previewPhone"},
         {"Cash $7.25"}},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case, so the changes do not add up.
        ReceiptData r = sampleReceipt();
        c.change(r);
        SaleReceiptPreviewCard card(AppTheme::light(), r, receiptTexts(nullptr), assets);
        for (const QString& name : c.present)
            EXPECT_NE(card.findChild<QWidget*>(name), nullptr) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_EQ(card.findChild<QWidget*>(name), nullptr) << name.toStdString();
        QStringList payments;
        for (QWidget* row : card.findChildren<QWidget*>("previewPaymentRow"))
            payments << row->findChild<QLabel*>("method")->text() + " " +
                            row->findChild<QLabel*>("amount")->text();
        EXPECT_EQ(payments, c.payments);
        // Only the case with a discount of 1 has this row, and the amount must read as a
        // deduction.
        if (auto* d = card.findChild<QWidget*>("previewDiscountRow")) {
            EXPECT_EQ(d->findChild<QLabel*>("value")->text(), "-$1.00");
        }
    }
    SaleReceiptPreviewCard card(AppTheme::light(), sampleReceipt(), receiptTexts(nullptr), assets);
    EXPECT_EQ(card.findChild<QLabel*>("previewSaleNumber")->text(), "Sale #TM-T1-00042");
    EXPECT_EQ(card.findChild<QLabel*>("previewTime")->text(), "Mar 7, 2025 · 09:05");
    EXPECT_EQ(card.findChild<QLabel*>("previewCashier")->text(), "Cashier · Dana");
    // The address keeps its empty line and the indent of the line after it; its white space is not
    // tidied.
    EXPECT_EQ(card.findChild<QLabel*>("previewAddress")->text(),
              "12 Market Street\n\n  Springfield");
}

TEST_F(ReceiptSheet, HeaderAndPreviewSizeFollowTheWindow) {
    // Sized before the sheet opens. A height of 500 takes the preview to its lower bound, the 240
    // expected below.
    window.resize(900, 500);
    SaleReceiptSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(child<QLabel>(sheet, "receiptSheetTitle")->text(), "Sale complete");
    EXPECT_EQ(child<QLabel>(sheet, "receiptSheetSaleLine")->toolTip(),
              "#TM-T1-00042 · Corner Shop");
    EXPECT_EQ(child<QLabel>(sheet, "receiptSheetTotal")->text(), "$7.25");
    EXPECT_EQ(child<QScrollArea>(sheet, "receiptPreviewScroll")->maximumHeight(), 240);
    // Nothing has been printed yet, so there is no outcome for the banner to tell.
    EXPECT_FALSE(child(sheet, "printerStatusBanner")->isVisibleTo(sheet));
}

// A trip through a small window and back leaves Share and Done their whole height: the
// panel takes the height its contents ask for at the new size, not at the last one.
TEST_F(ReceiptSheet, ItsButtonsKeepTheirHeightAfterASmallWindowAndBack) {
    window.resize(1600, 1000);
    window.show();
    SaleReceiptSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    int step = 0;
    // The first and last sizes are the same, so a failure in the third step alone points to
    // something left over from the small window.
    for (const QSize size : {QSize(1600, 1000), QSize(480, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(::testing::Message() << "step " << ++step << ": " << size.width());
        window.resize(size);
        // Layout work reaches the panel through posted events, so the geometry is read only after
        // they have run.
        settle();
        for (const char* name : {"sharePdfButton", "doneButton"}) {
            auto* button = child<QPushButton>(sheet, name);
            ASSERT_NE(button, nullptr) << name;
            // Two ways to go wrong are checked: a button squeezed below its minimum height, and
            // one of full height pushed partly out of the sheet.
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << name;
            const QRect at(button->mapTo(sheet, QPoint(0, 0)), button->size());
            EXPECT_TRUE(sheet->rect().contains(at)) << name;
        }
    }
}

TEST_F(ReceiptSheet, DirectPrintRunsOnceAndShowsItsOutcome) {
    SaleReceiptSheet* sheet = open();
    // The settings were read when the sheet opened; a later change is not seen.
    PrinterSettings other;
    other.connectionType = PrinterConnectionType::bluetooth;
    other.bluetoothAddress = "CC:DD";
    save(other);

    // Holds timed steps back until runPending(), which keeps the print under way while the busy
    // state is read.
    clock.deferred = true;
    bluetooth.connectedAfterMs = 0;
    // The first click starts the print. The second meets a disabled button, and the direct call
    // goes round the button altogether, so the sheet itself must turn it away; a single connect
    // shows that both came to nothing.
    QTest::mouseClick(child<QPushButton>(sheet, "printReceiptButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(sheet, "printReceiptButton"), Qt::LeftButton);
    sheet->directPrint();
    EXPECT_EQ(bluetooth.connects, QList<QString>{"AA:BB"});
    EXPECT_EQ(bannerText(sheet), "Sending receipt to Kitchen…");
    EXPECT_EQ(bannerLeading(sheet), "spinner");
    EXPECT_TRUE(child<BusyButton>(sheet, "printReceiptButton")->isBusy());
    EXPECT_EQ(child<QPushButton>(sheet, "printReceiptButton")->text(), "Printing…");
    for (const char* b :
         {"printReceiptButton", "devicePrintButton", "sharePdfButton", "doneButton"})
        EXPECT_FALSE(child<QPushButton>(sheet, b)->isEnabled()) << b;
    // Closing stays possible during a print, unlike the four buttons above.
    EXPECT_TRUE(child<QToolButton>(sheet, "closeButton")->isEnabled());

    clock.runPending();
    settle();
    EXPECT_EQ(sheet->lastPrintSucceeded(), true);
    EXPECT_EQ(bannerText(sheet), "Receipt sent to Kitchen.");
    EXPECT_EQ(bannerLeading(sheet), "check_circle");
    EXPECT_FALSE(child<BusyButton>(sheet, "printReceiptButton")->isBusy());
    EXPECT_TRUE(child<QPushButton>(sheet, "doneButton")->isEnabled());
    // For a person to look at: TALLYMAR_SCREENSHOT_DIR=<folder>.
    if (const QString dir = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(250);  // the banner's entrance
        window.grab().save(dir + "/receipt_sheet.png");
    }

    // The clock is still deferred and is not run again: a connection that does not start fails the
    // print without waiting for a timer. The outcome must replace the earlier success.
    bluetooth.connectStarts = false;
    QTest::mouseClick(child<QPushButton>(sheet, "printReceiptButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet->lastPrintSucceeded(), false);
    EXPECT_EQ(bannerText(sheet),
              "Couldn't print to Kitchen. Check that it is connected and try again.");
    EXPECT_EQ(bannerLeading(sheet), "error");
    // A failure ends the action too, so nothing is left in progress.
    EXPECT_FALSE(sheet->inProgress().has_value());
}

// A failed print's notice sits at the bottom of the window, as every notice does, clear of the
// red banner that says the same above the buttons and of the print button itself; the buttons it
// lies over still take clicks through it.
TEST_F(ReceiptSheet, APrintFailuresNoticeSitsAtTheBottomClearOfTheBanner) {
    for (const QSize size : {QSize(1280, 800), QSize(480, 600)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        SaleReceiptSheet* sheet = open();
        settle();
        bluetooth.connectStarts = false;
        QTest::mouseClick(child<QPushButton>(sheet, "printReceiptButton"), Qt::LeftButton);
        settle();
        ASSERT_EQ(sheet->lastPrintSucceeded(), false);
        // Notices move as they come in, so their place is judged only once they have come to rest.
        ASSERT_TRUE(waitForNoticesAtRest(&window));
        const QList<AppSnackOverlayEntry*> entries = window.findChildren<AppSnackOverlayEntry*>();
        ASSERT_FALSE(entries.isEmpty());
        AppSnackOverlayEntry* entry = entries.last();
        const QRect notice = entry->restingGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a window 800
        // high, a gap of 16 puts it at 783.
        EXPECT_EQ(notice.bottom(), window.height() - 16 - 1);
        // Gives the widget's rectangle in window coordinates, to compare with the notice's. It
        // checks visibility first, because not touching a hidden widget would prove nothing.
        const auto shown = [&](const char* name) {
            QWidget* w = child(sheet, name);
            EXPECT_TRUE(w->isVisibleTo(&window)) << name;
            return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
        };
        EXPECT_FALSE(notice.intersects(shown("printerStatusBanner")));
        EXPECT_FALSE(notice.intersects(shown("printReceiptButton")));
        EXPECT_TRUE(entry->testAttribute(Qt::WA_TransparentForMouseEvents));
        sheet->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every text a person can see or hear on the sheet.
QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        // Tooltips and accessible names are gathered too, which covers buttons that show only an
        // icon.
        out << w->toolTip() << w->accessibleName();
    }
    // A widget without a tooltip or name leaves an empty string. Kept, it would be found in both
    // languages and be reported as still English.
    out.removeAll(QString());
    return out;
}

TEST_F(ReceiptSheet, FollowsALanguageChangeWhileOpen) {
    // The window is the scope's parent and deletes it, so the test does not.
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, &window);
    ReceiptData r = sampleReceipt();
    // These amounts bring optional rows into the preview, so that their captions are translated
    // under test as well.
    r.discount = 1;
    r.tax = 0.25;
    r.balanceDue = 1;
    SaleReceiptSheet* sheet = open(r);
    // Leaves a finished outcome in the banner before the language changes. A banner that kept its
    // sentence instead of making it anew from the printer's name would stay English.
    QTest::mouseClick(child<QPushButton>(sheet, "printReceiptButton"), Qt::LeftButton);
    settle();
    const QStringList english = visibleTexts(sheet);
    ASSERT_TRUE(english.contains("Sale complete"));
    ASSERT_TRUE(english.contains("Receipt sent to Kitchen."));

    scope->setAppLocale(QLocale(QStringLiteral("de")));
    const AppLocalizations& de = scope->texts();
    // Read with no events handled in between, so the labels must have changed by the time
    // setAppLocale() returns.
    const QStringList german = visibleTexts(sheet);
    // Captions and buttons are German now; names, numbers and amounts stay as they are.
    const QStringList kept = {"Corner Shop", "$7.25"};
    for (const QString& text : english) {
        // A text missing from the German list was translated. One found in both must be the same
        // in either language, such as a number, an amount, a date or a product's name.
        if (kept.contains(text) || !german.contains(text)) continue;
        const bool neutral =
            text.startsWith('#') || text.contains('$') || text.contains("2025") || text == "Cash" ||
            text.contains(" × ") || text.contains("Market Street") || text.contains("555") ||
            r.lines.end() != std::find_if(r.lines.begin(), r.lines.end(),
                                          [&](const ReceiptLine& l) { return l.name == text; });
        EXPECT_TRUE(neutral) << "still English: " << text.toStdString();
    }
    // The loop above would also pass if a caption had simply vanished, so the German ones are
    // looked for by themselves.
    for (const QString& text :
         {de.saleComplete(), de.printReceipt(), de.done(), de.subtotal(), de.thankYou(),
          de.receiptSentToNamedPrinter("Kitchen"), de.balanceDue(), de.close()}) {
        EXPECT_TRUE(german.contains(text)) << text.toStdString();
    }
}

TEST_F(ReceiptSheet, RowsMirrorAndLatinTextsSitAtTheStartRightToLeft) {
    // As the app does for Arabic: the whole application turns right to left.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction belongs to the whole application. Setting it back in a destructor covers every
    // way out of the test, or later tests would run mirrored.
    struct Restore {
        ~Restore() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, &window);
    SaleReceiptSheet* sheet = open();
    settle();
    if (const QString dir = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + "/receipt_sheet_ar.png");
    // Counts from the sheet's left edge in either direction, so a larger value is further right on
    // a mirrored sheet too.
    const auto leftOf = [sheet](QWidget* w) { return w->mapTo(sheet, QPoint(0, 0)).x(); };
    QWidget* row = sheet->findChild<QWidget*>("previewItemRow");
    auto* name = row->findChild<QLabel*>("itemName");
    auto* total = row->findChild<QLabel*>("itemTotal");
    // The name is on the right, its total on the left, each text at the start (right) side.
    EXPECT_GT(leftOf(name), leftOf(total));
    EXPECT_TRUE(name->alignment().testFlag(Qt::AlignRight));
    // Without AlignAbsolute Qt swaps left and right in a right-to-left widget, and AlignRight
    // would be drawn on the left.
    EXPECT_TRUE(name->alignment().testFlag(Qt::AlignAbsolute));
    EXPECT_TRUE(total->alignment().testFlag(Qt::AlignLeft));
    auto* title = child<QLabel>(sheet, "receiptSheetTitle");
    EXPECT_TRUE(title->alignment().testFlag(Qt::AlignRight));
    EXPECT_GT(leftOf(child(sheet, "receiptSuccessBadge")), leftOf(child(sheet, "closeButton")));

    // Back to left to right, the same labels follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Again no events are handled first: labels that already exist must follow the change at once.
    EXPECT_TRUE(name->alignment().testFlag(Qt::AlignLeft));
    EXPECT_TRUE(total->alignment().testFlag(Qt::AlignRight));
}

TEST_F(ReceiptSheet, ShareUsesASafeFileNameAndKeepsCloseAvailable) {
    SaleReceiptSheet* sheet = open(sampleReceipt(), "../tm-t1-00042");
    // Each flag starts as the opposite of what is expected at the end, so the test fails if the
    // hook below does not run.
    bool doneEnabled = true, closeEnabled = false;
    // The hook is called in the middle of sharing, which lets the test see the sheet while the PDF
    // is still under way.
    share.fail = [&] {
        doneEnabled = child<QPushButton>(sheet, "doneButton")->isEnabled();
        closeEnabled = child<QToolButton>(sheet, "closeButton")->isEnabled();
        EXPECT_EQ(child<QPushButton>(sheet, "sharePdfButton")->text(), "Preparing PDF…");
    };
    QTest::mouseClick(child<QPushButton>(sheet, "sharePdfButton"), Qt::LeftButton);
    settle();
    ASSERT_EQ(share.shared.size(), 1);
    // The slash of ../tm-t1-00042 is dropped, so the name cannot lead into another folder; the
    // dots and the lower case stay.
    EXPECT_EQ(share.shared[0].name, "receipt_sale_..tm-t1-00042.pdf");
    // The number here matches the last eight letters and digits of the sale number in upper case:
    // TMT100042 gives MT100042.
    EXPECT_EQ(share.shared[0].subject, "Receipt · Corner Shop · Sale #MT100042");
    EXPECT_FALSE(doneEnabled);
    EXPECT_TRUE(closeEnabled);
    EXPECT_TRUE(child<QPushButton>(sheet, "doneButton")->isEnabled());
    EXPECT_FALSE(child(sheet, "printerStatusBanner")->isVisibleTo(sheet));  // banner untouched

    // Sharing has ended, so the next action is accepted and opens one print dialog.
    QTest::mouseClick(child<QPushButton>(sheet, "devicePrintButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(printService.dialogs.size(), 1);
}

TEST_F(ReceiptSheet, EveryWayOfClosingEndsTheSheet) {
    // Done, the close button, Escape, and a click at 5, 5, which goes to the sheet itself and not
    // to one of its buttons.
    const std::function<void(SaleReceiptSheet*)> ways[] = {
        [this](SaleReceiptSheet* s) {
            QTest::mouseClick(child<QPushButton>(s, "doneButton"), Qt::LeftButton);
        },
        [this](SaleReceiptSheet* s) {
            QTest::mouseClick(child<QToolButton>(s, "closeButton"), Qt::LeftButton);
        },
        [](SaleReceiptSheet* s) { QTest::keyClick(s, Qt::Key_Escape); },
        [](SaleReceiptSheet* s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5)); },
    };
    for (const auto& close : ways) {
        SaleReceiptSheet* sheet = open();
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(closed.isFinished());
        close(sheet);
        // No events are handled between closing and this check: the future ends with the close,
        // while the widget goes only with the deferred delete below.
        EXPECT_TRUE(closed.isFinished());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<SaleReceiptSheet*>("receiptSheet"), nullptr);
    }
    // With no parent widget the future comes back already finished, so a caller waiting for it is
    // not held up.
    EXPECT_TRUE(showSaleReceiptSheet(nullptr, container, sampleReceipt(), "1").isFinished());
}

}  // namespace
