/*
 * Checks which device code and sequence a new sale is numbered with. Each test arranges devices,
 * preferences or earlier sales, completes a sale and reads its number back. The choice depends on
 * the remembered device, on the age of the business's devices and on whether the business is
 * marked as restored.
 */
#include "sales_fixture.h"

namespace {

class SaleNumbering : public SalesFixture {
protected:
    QString numberOfNextSale() {
        // The product is made on first use and kept. It belongs to the business current at that
        // time, so a test that changes business has to clear item. Stock is not tracked, so it can
        // be sold repeatedly.
        if (item.isEmpty()) item = addProduct({.tracksStock = false});
        return sale(sell({{item, 1, 1.00}}, 1.00)).saleNumber();
    }
    void markRestored() { preferences->setBool(restoredBusinessPreferenceKey(business), true); }
    QString item;
};

TEST_F(SaleNumbering, TheOldestDeviceNumbersUnlessTheBusinessWasRestoredHere) {
    // The third number in the addDevice call is the creation time; T1 has the smaller one and is
    // therefore the oldest.
    const QString t1 = addDevice("T1", 1600000000);
    addDevice("T2", 1700000000);
    EXPECT_EQ(numberOfNextSale(), "TM-T1-00001");
    EXPECT_EQ(preferences->getString(numberingDevicePreferenceKey(business)), t1);
}

struct RestoredCase {
    QStringList codes;
    QString expectedNumber;
};

TEST_F(SaleNumbering, ARestoredBusinessOpensTheNextFreeCode) {
    // The lowest free code is taken, so with T1, T2 and T4 in use the gap T3 is filled and not T5.
    // In the last case none of the codes is T1, so that one is free.
    const std::vector<RestoredCase> cases = {
        {{"T1", "T2"}, "TM-T3-00001"},
        {{"T1", "T2", "T4"}, "TM-T3-00001"},
        {{" t2 ", "X9", "T0", "T-1", "TT3"}, "TM-T1-00001"},
    };
    for (const RestoredCase& c : cases) {
        SCOPED_TRACE(c.codes.join(",").toStdString());
        business = addBusiness();
        int64_t created = 1600000000;
        for (const QString& code : c.codes) addDevice(code, created++);
        markRestored();
        EXPECT_EQ(numberOfNextSale(), c.expectedNumber);
        // The next round has another business, for which this product would be refused.
        item.clear();
    }
}

TEST_F(SaleNumbering, AForgottenDeviceFallsBackToTheBusinessDevices) {
    preferences->setString(numberingDevicePreferenceKey(business), "gone");
    EXPECT_EQ(numberOfNextSale(), "TM-T1-00001") << "no device at all: T1 is made";
    EXPECT_EQ(count("business_devices"), 1);

    // A device made for a sale that then failed was rolled back with it.
    const QString other = addBusiness();
    const QString foreign = addProduct({}, other);
    // Pays 2 for a cart of 1, so the sale is refused. The count below is still 1, the first
    // business's device.
    EXPECT_FALSE(failureOf(dao->completeSale({.businessId = other,
                                              .lines = {{foreign, 1, 1}},
                                              .payments = {{"Cash", 2}},
                                              .itemStatus = KitchenItemStatus::completed}))
                     .isEmpty());
    EXPECT_EQ(count("business_devices"), 1);
    const QString fine = await(dao->completeSale({.businessId = other,
                                                  .lines = {{foreign, 1, 1}},
                                                  .payments = {{"Cash", 1}},
                                                  .itemStatus = KitchenItemStatus::completed}));
    // The first business already has a sale with this same number, so numbers need to be unique
    // only within a business.
    EXPECT_EQ(sale(fine).saleNumber(), "TM-T1-00001");
}

TEST_F(SaleNumbering, TheSequenceGrowsPastFiveDigitsAndCodesAreShownInCapitals) {
    const QString t2 = addDevice(" t2", 1600000000);
    // The earlier sale is both open and refunded and holds sequence 99999, so skipping either kind
    // would start the numbering again at 1.
    exec(
        "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
        "created_at, device_id, device_code, device_sequence, sale_number, order_status, "
        "refunded_at) VALUES ('old', ?, 100, 100, 'Pending', 1700000000, ?, ' t2', 99999, "
        "'TM-T2-99999', 'open', 1700000001)",
        {business, t2});
    const QString id = sell({{addProduct({.tracksStock = false}), 1, 1.00}}, 1.00);
    const Sale s = sale(id);
    EXPECT_EQ(s.saleNumber(), "TM-T2-100000") << "open and refunded sales count too";
    EXPECT_EQ(s.deviceCode(), " t2") << "the code is stored as the device has it";
    EXPECT_EQ(s.deviceSequence(), 100000);
}

}  // namespace
