/*
 * Checks how printer settings travel between a preferences file and the provider that holds them.
 * The reading tests put raw words into a store and compare the record built from them. The saving
 * tests apply a record through the provider's notifier, wait for the future, and open a second
 * store on the same file to see what was written. The last test checks that receipt labels come
 * from the chosen language's catalogue.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "core/config/app_config.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/state/provider_container.h"
#include "core/storage/preferences_store.h"
#include "features/sales/domain/receipt_formatter.h"
#include "l10n/app_localizations.h"
#include "support/future_waits.h"
#include "support/temp_dir.h"

namespace {

// Gives a test its own temporary folder and a store on a file in it. The store is shared because
// the provider container is handed the same instance.
class PrinterPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<PreferencesStore>(tmp.file("preferences.json"));
    }
    // A second store on the same file: what a restart would read.
    PrinterSettings reread() { return readPrinterSettings(PreferencesStore(store->filePath())); }
    // Declared before the store, so it is destroyed after the fixture lets go of the store.
    TempDir tmp;
    std::shared_ptr<PreferencesStore> store;
};

TEST_F(PrinterPrefs, EmptyStoreReadsAsTheDefaults) {
    EXPECT_EQ(readPrinterSettings(*store), kDefaultPrinterSettings);
    EXPECT_EQ(loadPrinterSettingsFromPrefs(*store).result(), kDefaultPrinterSettings);
}

// Words match exactly: another case or a trailing space falls back to network, 58 mm, autoDetect
// or classic, as "80 " gives 58 mm and "FTDI" gives autoDetect. An interface number of -7 comes
// back as -1, while 0 is kept.
TEST_F(PrinterPrefs, StoredWordsAreReadExactly) {
    struct Case {
        const char* connection;
        const char* paper;
        const char* driver;
        const char* tpl;
        int64_t iface;
        PrinterSettings expected;
    };
    auto with = [](PrinterConnectionType c, PrinterPaperSize p, UsbDriverType d, ReceiptTemplate t,
                   int i) {
        PrinterSettings s;
        s.connectionType = c, s.paperSize = p, s.usbDriverType = d, s.receiptTemplate = t;
        s.usbInterfaceNumber = i;
        return s;
    };
    using C = PrinterConnectionType;
    using P = PrinterPaperSize;
    using D = UsbDriverType;
    using T = ReceiptTemplate;
    const Case cases[] = {
        {"bluetooth", "80", "ftdi", "modern", 3,
         with(C::bluetooth, P::mm80, D::ftdi, T::modern, 3)},
        {"usb", "80 ", "cp210x", "minimal", -7, with(C::usb, P::mm58, D::cp210x, T::minimal, -1)},
        {"Bluetooth", "58", "FTDI", "Modern", -1,
         with(C::network, P::mm58, D::autoDetect, T::classic, -1)},
        {"network", "", "ch34x", "classic", 0, with(C::network, P::mm58, D::ch34x, T::classic, 0)},
    };
    // The store is not cleared between cases; this works because each case sets all five keys.
    for (const auto& c : cases) {
        store->setString("tallymar_printer_connection_type", c.connection);
        store->setString("tallymar_printer_paper_size", c.paper);
        store->setString("tallymar_printer_usb_driver_type", c.driver);
        store->setString("tallymar_receipt_template", c.tpl);
        store->setInt("tallymar_printer_usb_interface_number", c.iface);
        EXPECT_EQ(readPrinterSettings(*store), c.expected) << c.connection;
    }
    store->setString("tallymar_printer_network_ip", " 10.0.0.9 ");
    EXPECT_EQ(readPrinterSettings(*store).networkIpAddress,
              " 10.0.0.9 ");  // not trimmed on reading
}

TEST_F(PrinterPrefs, SavingTrimsTextsAndRemovesEmptyOnes) {
    ProviderContainer container{{preferencesStoreProvider.overrideWithValue(store)}};
    auto& notifier = notifierOf(container, printerSettingsProvider);

    PrinterSettings s;
    s.connectionType = PrinterConnectionType::bluetooth;
    s.paperSize = PrinterPaperSize::mm80;
    s.networkIpAddress = "  192.168.1.120 ";
    s.bluetoothAddress = " AA:BB:CC:DD:EE:FF ";
    s.usbDeviceId = "system-printer:Receipt";
    s.usbDriverType = UsbDriverType::cdc;
    s.usbInterfaceNumber = 2;
    s.receiptTemplate = ReceiptTemplate::minimal;
    // The save is asynchronous, so the file is read back only once the future has finished.
    notifier.applyPrinterSettings(s).waitForFinished();

    const PrinterSettings back = reread();
    EXPECT_EQ(back.connectionType, PrinterConnectionType::bluetooth);
    EXPECT_EQ(back.paperSize, PrinterPaperSize::mm80);
    EXPECT_EQ(back.networkIpAddress, "192.168.1.120");
    EXPECT_EQ(back.bluetoothAddress, "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(back.bluetoothName, QString(""));  // no name saved as an empty text, not none
    EXPECT_EQ(back.usbDeviceName, QString(""));
    EXPECT_EQ(back.usbDriverType, UsbDriverType::cdc);
    EXPECT_EQ(back.usbInterfaceNumber, 2);
    EXPECT_EQ(back.receiptTemplate, ReceiptTemplate::minimal);
    // The provider keeps the record exactly as given.
    EXPECT_EQ(container.read(printerSettingsProvider).value(), s);

    // A blank address takes its name with it: "Printer" is given here, yet neither key may stay in
    // the file. Keys written by the first save must be removed, not merely skipped.
    s.bluetoothAddress = "   ";
    s.bluetoothName = "Printer";
    s.networkIpAddress.reset();
    s.usbDeviceId = "";
    notifier.applyPrinterSettings(s).waitForFinished();
    for (const char* key : {"tallymar_printer_bluetooth_address", "tallymar_printer_bluetooth_name",
                            "tallymar_printer_network_ip", "tallymar_printer_usb_device_id",
                            "tallymar_printer_usb_device_name"})
        EXPECT_FALSE(PreferencesStore(store->filePath()).containsKey(key)) << key;
}

TEST_F(PrinterPrefs, AFailedSaveRaisesAndKeepsTheProviderState) {
    // An ordinary file stands where the store's path needs a folder, so writing below it fails
    // without relying on permissions.
    QFile blocker(tmp.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto broken = std::make_shared<PreferencesStore>(tmp.file("blocker/preferences.json"));
    ProviderContainer container{{preferencesStoreProvider.overrideWithValue(broken)}};
    auto& notifier = notifierOf(container, printerSettingsProvider);
    // Waits for the first load, so that the state compared at the end is a loaded one and not a
    // value still on its way.
    ASSERT_TRUE(pumpUntil([&] { return container.read(printerSettingsProvider).hasValue(); }));

    PrinterSettings s;
    s.paperSize = PrinterPaperSize::mm80;
    QFuture<void> saved = notifier.applyPrinterSettings(s);
    // Waiting on a QFuture rethrows the exception it holds, which is how the failed write reaches
    // the caller.
    EXPECT_ANY_THROW(saved.waitForFinished());
    EXPECT_EQ(container.read(printerSettingsProvider).value(), kDefaultPrinterSettings);
}

// The English texts are literal and so pin the catalogue's wording; the German check compares with
// the catalogue, so a rewording there does not break it.
TEST(ReceiptLabels, FollowTheCatalogueLanguage) {
    const auto en = lookupAppLocalizations(QLocale("en"));
    const ReceiptLabels l = ReceiptFormatter::localizedLabels(*en, AppConfig::forThisBuild());
    EXPECT_EQ(l.saleNumber, "Sale #");
    EXPECT_EQ(l.serviceCharge, "Service charge");
    EXPECT_EQ(l.balanceDue, "Balance Due");
    EXPECT_EQ(l.thankYou, "Thank you");
    EXPECT_EQ(l.poweredBy, en->poweredByTallymar());
    const auto de = lookupAppLocalizations(QLocale("de"));
    EXPECT_EQ(ReceiptFormatter::localizedLabels(*de, AppConfig::forThisBuild()).subtotal,
              de->subtotal());
}

}  // namespace
