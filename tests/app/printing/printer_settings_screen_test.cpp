/*
 * Drives the printer settings screen through its real widgets and checks what the user sees, what
 * is stored and what reaches the fake printers. Most tests fill the fixture's preferences or fakes
 * first, open the screen, act on widgets found by object name, then compare the notice, the draft
 * and the stored keys. The order matters, because open() returns only once the draft has loaded.
 * Work that runs later is moved on by hand, through rounds of event processing or by releasing the
 * fixture's clock.
 */
#include "features/settings/presentation/printer_settings_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "core/state/provider_container.h"
#include "core/utils/receipt_data.h"
#include "features/settings/presentation/printer_choice_sheet.h"
#include "features/settings/presentation/template_picker.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "print_env_fixture.h"
#include "shared/ui_motion.h"
#include "support/escpos_reader.h"
#include "support/future_waits.h"

namespace {

// Leading zeros are accepted, while a missing, empty or extra part is not. The last case has a
// number too large for a 32-bit integer, so it must be refused rather than wrap round to something
// in range.
TEST(IsValidIpv4, AcceptsFourNumbersUpTo255) {
    const std::pair<const char*, bool> cases[] = {{"192.168.1.120", true},
                                                  {"192.168.001.010", true},
                                                  {"0.0.0.0", true},
                                                  {"192.168.1.256", false},
                                                  {"192.168.1", false},
                                                  {"1.2.3.4.", false},
                                                  {"", false},
                                                  {"1..2.3", false},
                                                  {"99999999999.1.1.1", false}};
    for (auto [text, valid] : cases) EXPECT_EQ(isValidIpv4(text), valid) << text;
}

class PrinterSettingsScreenTest : public PrintEnvFixture {
protected:
    // The window is the parent but the caller owns the screen: the local pointer deletes it first,
    // which also takes it off the window's child list. The wait matters because tests dereference
    // draft() straight away. A timeout is recorded as a failure but does not stop the test, since
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<PrinterSettingsScreen> open(int width = 900) {
        auto screen = std::make_unique<PrinterSettingsScreen>(
            container, [this] { return business; }, &window);
        screen->resize(width, 700);
        screen->show();
        EXPECT_TRUE(pumpUntil([&] { return screen->draft().has_value(); }));
        return screen;
    }
    // Returns null if the name is missing or the widget is not a W, so a wrong type looks the same
    // as a wrong name.
    template <class W = QWidget>
    W* find(QWidget* screen, const char* name) {
        return screen->findChild<W*>(QString::fromLatin1(name));
    }
    // The extra rounds let events that were queued by the click, and events queued by those, run
    // before the test checks anything. It is a fixed number of rounds, not a wait for a condition.
    void click(QWidget* screen, const char* name) {
        QTest::mouseClick(find<QPushButton>(screen, name), Qt::LeftButton);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is emitted by hand. This also covers picking the index that is already current.
    void chooseConnection(QWidget* screen, int index) {
        auto* combo = find<QComboBox>(screen, "connectionTypeField");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    PrinterChoiceSheet* sheet(QWidget* screen) {
        return screen->findChild<PrinterChoiceSheet*>("printerPickerSheet");
    }
    // processEvents() does not by itself carry out deleteLater() calls made in a test body, so
    // they are flushed here; otherwise sheet() could still find a closed sheet. Do not use list or
    // item pointers taken before this call.
    void pick(QWidget* screen, int row) {
        QListWidget* list = sheet(screen)->list();
        emit list->itemClicked(list->item(row));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString rowIcon(QListWidgetItem* item) {
        return appIconName(static_cast<AppIcon>(item->data(PrinterChoiceSheet::kIconRole).toInt()));
    }
    // The screen gets a lambda that reads this field each time it is called, so it stays empty
    // unless a test fills it.
    std::optional<BusinessEntity> business;
};

TEST_F(PrinterSettingsScreenTest, FollowsALanguageChangeIncludingWhenBuiltBeforeItIsPlaced) {
    // Built with no language above it, then placed under a German window.
    auto screen = std::make_unique<PrinterSettingsScreen>(container, [this] { return business; });
    // The window owns the scope as its child, so the test does not delete it.
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("de"))}, &window);
    screen->setParent(&window);
    screen->resize(1100, 700);
    screen->show();
    ASSERT_TRUE(pumpUntil([&] { return screen->draft().has_value(); }));
    const AppLocalizations& de = scope->texts();
    EXPECT_EQ(find<QLabel>(screen.get(), "screenTitle")->text(), de.printerSettings());
    EXPECT_EQ(find<QLabel>(screen.get(), "introText")->text(),
              de.configureYourReceiptPrinterChangesAreNotAppliedUntil());
    EXPECT_EQ(find<QPushButton>(screen.get(), "saveSettingsButton")->text(), de.saveSettings());

    // No events are processed between the change and the checks, so the texts must be replaced by
    // the time setAppLocale() returns.
    scope->setAppLocale(QLocale(QStringLiteral("fr")));
    const AppLocalizations& fr = scope->texts();
    EXPECT_EQ(find<QLabel>(screen.get(), "screenTitle")->text(), fr.printerSettings());
    EXPECT_EQ(find<QLabel>(screen.get(), "testPrintNote")->text(),
              fr.testPrintsUseTheLastSavedSettings());
    EXPECT_EQ(find<QPushButton>(screen.get(), "testPrintButton")->text(),
              fr.testPrintSelectedPrinter());
    // The label is searched for inside the one card, so a label with the same name elsewhere
    // cannot match.
    EXPECT_EQ(find<QLabel>(find(screen.get(), "templateCard_modern"), "templateName")->text(),
              fr.receiptTemplateModern());
    EXPECT_EQ(find(screen.get(), "backButton")->toolTip(), fr.back());
}

TEST_F(PrinterSettingsScreenTest, ATemplateCardMovesToItsSelectedLookOverTime) {
    auto screen = open();
    auto* minimal = find<TemplateCard>(screen.get(), "templateCard_minimal");
    EXPECT_EQ(minimal->selection(), 0);
    QTest::mouseClick(minimal, Qt::LeftButton);
    EXPECT_TRUE(minimal->isSelected());
    EXPECT_LT(minimal->selection(), 1);  // the change has only begun
    EXPECT_TRUE(QTest::qWaitFor([&] { return minimal->selection() == 1; }, 2000));
    // With motion off the card must reach its end value at once, so the next check has no wait.
    // The switch is not tied to this screen, so it is turned on again for the tests that follow.
    setMotionEnabled(false);
    QTest::mouseClick(find<TemplateCard>(screen.get(), "templateCard_classic"), Qt::LeftButton);
    EXPECT_EQ(minimal->selection(), 0);
    setMotionEnabled(true);
}

TEST_F(PrinterSettingsScreenTest, LoadsTheSavedSettingsIntoTheForm) {
    PrinterSettings s;
    s.networkIpAddress = "10.0.0.5";
    s.receiptTemplate = ReceiptTemplate::modern;
    s.paperSize = PrinterPaperSize::mm80;
    save(s);
    auto screen = open();
    EXPECT_FALSE(find(screen.get(), "loadingIndicator")->isVisible());
    EXPECT_EQ(find<QLineEdit>(screen.get(), "printerIpField")->text(), "10.0.0.5");
    EXPECT_EQ(find<QComboBox>(screen.get(), "paperSizeField")->currentText(), "80 mm");
    EXPECT_TRUE(find<TemplateCard>(screen.get(), "templateCard_modern")->isSelected());
    EXPECT_FALSE(find<TemplateCard>(screen.get(), "templateCard_classic")->isSelected());
}

TEST_F(PrinterSettingsScreenTest, InvalidFormsAreRefusedAndNothingIsStored) {
    struct Case {
        int connection;
        const char* ip;
        QString notice;
    };
    const Case cases[] = {
        {0, "", "Enter a valid printer IP."},
        {0, "1.2.3.4.", "Enter a valid IPv4 address (example: 192.168.1.120)."},
        {1, "192.168.1.256", "Enter a valid IPv4 address (example: 192.168.1.120)."},
        {1, "", "Select a Bluetooth printer first."},
        {2, "", "Select a USB printer first."},
    };
    for (const auto& c : cases) {
        // A new screen for each case keeps the last case's input out of the next. The preferences
        // are shared, so a key stored by one case would also show up in later ones.
        auto screen = open();
        chooseConnection(screen.get(), c.connection);
        find<QLineEdit>(screen.get(), "printerIpField")->setText(c.ip);
        click(screen.get(), "savePrinterSettingsButton");
        EXPECT_EQ(notice(), c.notice);
        EXPECT_FALSE(prefs->containsKey("tallymar_printer_connection_type"));
    }
}

TEST_F(PrinterSettingsScreenTest, SavingStoresTheValidatedDraft) {
    auto screen = open();
    find<TemplateCard>(screen.get(), "templateCard_minimal");
    QTest::mouseClick(find<TemplateCard>(screen.get(), "templateCard_minimal"), Qt::LeftButton);
    // The spaces must be trimmed before the address is checked and stored. The trimmed value is
    // then expected in the preferences, the draft and the provider alike.
    find<QLineEdit>(screen.get(), "printerIpField")->setText(" 192.168.1.120 ");
    click(screen.get(), "savePrinterSettingsButton");
    EXPECT_EQ(notice(), "Printer settings saved");
    EXPECT_EQ(prefs->getString("tallymar_printer_network_ip"), "192.168.1.120");
    EXPECT_EQ(prefs->getString("tallymar_receipt_template"), "minimal");
    EXPECT_EQ(screen->draft()->networkIpAddress, "192.168.1.120");
    EXPECT_EQ(container.read(printerSettingsProvider).value().networkIpAddress, "192.168.1.120");
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(PrinterSettingsScreenTest, AFailedSaveIsReported) {
    // A plain file sits where the store's path needs a folder, so p.json cannot be created beneath
    // it.
    QFile blocker(tmp.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prefs = std::make_shared<PreferencesStore>(tmp.file("blocker/p.json"));  // every write fails
    auto screen = open();
    find<QLineEdit>(screen.get(), "printerIpField")->setText("10.0.0.1");
    click(screen.get(), "savePrinterSettingsButton");
    EXPECT_TRUE(notice().startsWith("Could not save printer settings: ")) << notice().toStdString();
    // The button must be usable again after the failure, so that the user can retry.
    EXPECT_TRUE(find<QPushButton>(screen.get(), "savePrinterSettingsButton")->isEnabled());
}

TEST_F(PrinterSettingsScreenTest, TestPrintUsesTheValuesOnScreenAndTheTestReceipt) {
    // A name of only spaces counts as blank, so the address takes its place in the list, the draft
    // and the subtitle. That is why "AA:BB" appears on both lines.
    bluetooth.paired = {{"  ", "AA:BB"}, {"Kitchen", "CC:DD"}};
    auto screen = open();
    chooseConnection(screen.get(), 1);
    click(screen.get(), "searchPairedPrintersButton");
    ASSERT_NE(sheet(screen.get()), nullptr);
    EXPECT_EQ(sheet(screen.get())->list()->item(0)->text(),
              "AA:BB\nAA:BB");  // blank name: address
    EXPECT_EQ(rowIcon(sheet(screen.get())->list()->item(0)), "print");
    pick(screen.get(), 0);
    EXPECT_EQ(notice(), "Bluetooth printer selected. Test it now or save it for sales.");
    EXPECT_EQ(screen->draft()->bluetoothName, "AA:BB");
    EXPECT_EQ(find<QLabel>(screen.get(), "bluetoothPrinterSubtitle")->text(), "AA:BB\nAA:BB");

    // Deferring holds back the clock's work until runPending(), which keeps the print job
    // unfinished long enough to check the busy state. Without it the job could be over before the
    // first check.
    clock.deferred = true;
    click(screen.get(), "testPrintButton");
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(find<QPushButton>(screen.get(), "testPrintButton")->text(), "Printing…");
    for (const char* name :
         {"savePrinterSettingsButton", "saveSettingsButton", "searchPairedPrintersButton",
          "connectionTypeField", "paperSizeField", "templateCard_classic"})
        EXPECT_FALSE(find(screen.get(), name)->isEnabled()) << name;
    // The address field stays open during printing, unlike the controls in the loop above.
    EXPECT_TRUE(find(screen.get(), "printerIpField")->isEnabled());
    clock.runPending();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(notice(), "Receipt sent to printer");

    EXPECT_EQ(bluetooth.connects, QList<QString>{"AA:BB"});
    EXPECT_FALSE(prefs->containsKey("tallymar_printer_bluetooth_address"));  // not saved
    QByteArray sent;
    // The chunks are joined before reading, since a command or a line of text may be split between
    // two of them.
    for (const QByteArray& chunk : bluetooth.writes) sent += chunk;
    const QStringList lines = readEscPos(sent).texts();
    EXPECT_TRUE(lines.contains("Tallymar Test Store"));
    // The receipt shows a shortened sale number: "TEST-PRINT" without its hyphen has nine
    // characters, and the last eight are "ESTPRINT".
    EXPECT_TRUE(lines.contains("Sale #ESTPRINT"));
    // The unit price and the line total are read back as one text, with no space between them.
    EXPECT_TRUE(lines.contains("1 x USD 1.00USD 1.00"));
}

TEST_F(PrinterSettingsScreenTest, BluetoothSearchExplainsWhyNothingCanBeChosen) {
    struct Case {
        bool permission, on;
        QList<BluetoothPrinterDevice> paired;
        QString error, notice;
    };
    // The last case has an empty list as well as an error, and the error must win over the notice
    // about having no paired devices.
    const Case cases[] = {
        {false,
         true,
         {},
         {},
         "Bluetooth permission is required. Allow it in system permissions, then try again."},
        {true, false, {}, {}, "Please enable Bluetooth first."},
        {true,
         true,
         {},
         {},
         "No paired Bluetooth devices. Pair your printer in Android Settings → Bluetooth first, "
         "then try again."},
        {true, true, {}, "adapter gone", "Could not load Bluetooth printers: adapter gone"},
    };
    for (const auto& c : cases) {
        bluetooth.permission = c.permission;
        bluetooth.on = c.on;
        bluetooth.paired = c.paired;
        bluetooth.pairedError = c.error;
        auto screen = open();
        chooseConnection(screen.get(), 1);
        click(screen.get(), "searchPairedPrintersButton");
        EXPECT_EQ(notice(), c.notice);
        // When the search fails no sheet may open, and the screen must not stay busy, or the user
        // could not try again.
        EXPECT_EQ(sheet(screen.get()), nullptr);
        EXPECT_FALSE(screen->isBusy());
    }
}

TEST_F(PrinterSettingsScreenTest, InstalledPrintersAreListedDefaultFirstThenByName) {
    // The last two values of a row say whether the printer is the default and whether it is
    // available. Model and location are trimmed and joined, so " Model A " and " Front " become
    // "Model A · Front"; when both are empty there is no second line.
    printService.printers = {{"beta-url", "beta", "", "", false, true},
                             {"alpha-url", "Alpha", " Model A ", " Front ", false, true},
                             {"gamma-url", "Gamma", "", "", true, true},
                             {"off-url", "Offline", "", "", false, false}};
    auto screen = open();
    chooseConnection(screen.get(), 2);
    click(screen.get(), "showInstalledPrintersButton");
    ASSERT_NE(sheet(screen.get()), nullptr);
    QListWidget* list = sheet(screen.get())->list();
    if (const QString dir = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(50);
        sheet(screen.get())->grab().save(dir + "/printer_picker_sheet.png");
    }
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool check = item->data(PrinterChoiceSheet::kHighlightedRole).toBool();
        shown << rowIcon(item) + (check ? " check " : " ") + item->text();
    }
    // The default printer has the filled icon and the check mark after its name.
    EXPECT_EQ(shown, (QStringList{"print check Gamma", "outlined/print Alpha\nModel A · Front",
                                  "outlined/print beta", "outlined/print Offline"}));
    // An unavailable printer is still listed, but it cannot be chosen.
    EXPECT_FALSE(list->item(3)->flags() & Qt::ItemIsEnabled);
    pick(screen.get(), 1);
    // An installed printer is kept in the USB device field, with a prefix before its URL:
    // "alpha-url" becomes "system-printer:alpha-url".
    EXPECT_EQ(screen->draft()->usbDeviceId, "system-printer:alpha-url");
    EXPECT_EQ(find<QLabel>(screen.get(), "usbPrinterSubtitle")->text(), "Alpha\nalpha-url");
    EXPECT_EQ(notice(), "USB printer selected. Test it now or save it for sales.");

    // The same screen is used again, so each click must ask the service afresh. With the list
    // still empty, turning listable off changes the notice from no printers found to the supported
    // platforms.
    printService.printers.clear();
    click(screen.get(), "showInstalledPrintersButton");
    EXPECT_EQ(notice(), "No USB printers detected.");
    printService.listable = false;
    click(screen.get(), "showInstalledPrintersButton");
    EXPECT_EQ(notice(), "USB printers are available on Android, Windows, and macOS.");
}

TEST_F(PrinterSettingsScreenTest, WideWindowsShowTheSideCard) {
    // The two widths sit on either side of the switch to the wide layout. At 979 the save button
    // in the form shows, at 980 the side card takes over, and the two are never visible together.
    for (auto [width, side] : {std::pair{979, false}, {980, true}}) {
        window.resize(width + 40, 700);
        auto screen = open(width);
        EXPECT_EQ(find(screen.get(), "printerSetupCard")->isVisible(), side) << width;
        EXPECT_EQ(find(screen.get(), "savePrinterSettingsButton")->isVisible(), !side) << width;
        // For a person to look at: TALLYMAR_SCREENSHOT_DIR=<folder>.
        if (const QString dir = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR"); !dir.isEmpty())
            screen->grab().save(QStringLiteral("%1/printer_settings_%2.png").arg(dir).arg(width));
    }
}

TEST_F(PrinterSettingsScreenTest, TestReceiptUsesTheCurrentBusinessWhenThereIsOne) {
    BusinessEntity b;
    b.name = "Corner Shop";
    b.currency = "EUR";
    business = b;
    auto screen = open();
    // The receipt is built directly, without printing. The business comes from the fixture, while
    // the sale number, payment method and single line are the test receipt's own.
    const ReceiptData r = screen->buildPrinterTestReceipt();
    EXPECT_EQ(r.business.name, "Corner Shop");
    EXPECT_EQ(r.saleNumber, "TEST-PRINT");
    EXPECT_EQ(r.paymentMethod, "Cash");
    EXPECT_EQ(r.labels.total, "Total");
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].name, "Printer test item");
}

}  // namespace
