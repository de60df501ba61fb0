/*
 * Checks the settings record on its own, without a store: how copyWith merges a set of changes,
 * and how a system printer's URL is turned into an id and back by way of a prefix.
 */
#include "core/config/printer_settings.h"

#include <gtest/gtest.h>

TEST(PrinterSettings, CopyWithKeepsUnsetFieldsAndClearsTheAddressOnRequest) {
    PrinterSettings s;
    s.usbDriverType = UsbDriverType::ftdi;
    s.networkIpAddress = "10.0.0.5";
    EXPECT_EQ(s.copyWith({}), s);

    PrinterSettings::Changes clear;
    clear.networkIpAddress = "192.168.1.2";
    // The clear flag wins over an address given in the same changes.
    clear.clearNetworkIpAddress = true;
    EXPECT_FALSE(s.copyWith(clear).networkIpAddress.has_value());

    PrinterSettings::Changes set;
    set.connectionType = PrinterConnectionType::bluetooth;
    set.bluetoothAddress = "AA:BB";
    set.usbInterfaceNumber = 2;
    const PrinterSettings c = s.copyWith(set);
    EXPECT_EQ(c.connectionType, PrinterConnectionType::bluetooth);
    EXPECT_EQ(c.bluetoothAddress, "AA:BB");
    EXPECT_EQ(c.usbInterfaceNumber, 2);
    EXPECT_EQ(c.networkIpAddress, "10.0.0.5");
    EXPECT_EQ(c.usbDriverType, UsbDriverType::ftdi);
}

TEST(PrinterSettings, SystemPrinterIdsRoundTripOnlyWithTheExactPrefix) {
    const QString url = "ipp://localhost:631/printers/Receipt_80";
    EXPECT_EQ(systemUsbPrinterId(url), "system-printer:" + url);
    EXPECT_EQ(systemUsbPrinterUrl(systemUsbPrinterId(url)), url);
    // An id without the prefix yields no URL. The prefix is case-sensitive, and the bare prefix
    // still counts as a system id.
    EXPECT_EQ(systemUsbPrinterUrl(QString("1234:5678")), std::nullopt);
    EXPECT_FALSE(isSystemUsbPrinterId(std::nullopt));
    EXPECT_FALSE(isSystemUsbPrinterId(QString("System-Printer:x")));
    EXPECT_TRUE(isSystemUsbPrinterId(QString("system-printer:")));
}
