/*
 * Checks the three steps of the settings form, with no database involved: a business becomes form
 * text, the text is validated, and a business is built from it again. Validation reports a problem
 * for each field at fault. Building the business refuses nothing: it trims, clamps or zeroes what
 * it is given, so it also copes with text that was never validated.
 */
#include "features/business/domain/settings/business_settings_form.h"

#include <gtest/gtest.h>

#include "support/print_qstring.h"

namespace {

using Field = BusinessSettingsField;
using Problem = BusinessSettingsProblem;

// Builds a new entity on each call, so a test can change its own and still compare with stored().
// The currency is in lower case so that the save test can show it being raised to "USD". The
// discount fields keep their defaults, which the validation cases rely on.
BusinessEntity stored() {
    BusinessEntity b;
    b.id = "b1";
    b.name = "Corner Shop";
    b.currency = "usd";
    b.minStockQuantityAlert = 10;
    b.syncCode = "K7QX2MZP9A";
    b.recoveryCodeHash = "stored-digest";
    b.recoveryCodeAcknowledgedAt = QDateTime::fromSecsSinceEpoch(1700000000);
    b.createdAt = QDateTime::fromSecsSinceEpoch(1600000000);
    return b;
}

}  // namespace

TEST(BusinessSettingsForm, ShowsNumbersAsTheFormWritesThem) {
    // Percentages keep one decimal and drop a zero one, so 12.34 shows as 12.3 and 15 as 15.
    // Discounts below keep both decimals and show at least one, so 5 becomes 5.0, and large
    // amounts are written out without an exponent.
    const std::pair<double, const char*> percents[] = {
        {15, "15"}, {12.5, "12.5"}, {12.34, "12.3"}, {7.5, "7.5"}, {100, "100"}};
    for (const auto& [value, text] : percents) EXPECT_EQ(percentFieldText(value), text) << value;
    const std::pair<double, const char*> discounts[] = {
        {5, "5.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {1000000000, "1000000000.0"}, {12.34, "12.34"}};
    for (const auto& [value, text] : discounts) EXPECT_EQ(discountFieldText(value), text) << value;

    BusinessEntity b = stored();
    b.taxPercent = 0;
    b.serviceChargePercent = 12.5;
    b.discountValue = 0;
    const BusinessSettingsForm form = BusinessSettingsForm::of(b);
    EXPECT_EQ(form.taxPercent, "") << "a zero percentage shows empty";
    EXPECT_EQ(form.serviceChargePercent, "12.5");
    EXPECT_EQ(form.discountValue, "");
    EXPECT_EQ(form.minStockQuantityAlert, "10");
    b.logo = "   ";
    EXPECT_FALSE(BusinessSettingsForm::of(b).logoPath.has_value()) << "a blank logo is none";
}

TEST(BusinessSettingsForm, ValidationTable) {
    // Each case edits a form made from stored() and lists the problems it expects by field; an
    // empty map means that the form may be saved.
    struct Case {
        const char* what;
        std::function<void(BusinessSettingsForm&)> change;
        std::map<Field, Problem> expected;
    };
    const Case cases[] = {
        {"as stored", [](BusinessSettingsForm&) {}, {}},
        {"blank name",
         [](BusinessSettingsForm& f) { f.name = "   "; },
         {{Field::name, Problem::required}}},
        {"no currency",
         [](BusinessSettingsForm& f) { f.currency = " "; },
         {{Field::currency, Problem::required}}},
        {"empty stock alert",
         [](BusinessSettingsForm& f) { f.minStockQuantityAlert = ""; },
         {{Field::minStockQuantityAlert, Problem::required}}},
        {"stock alert not a number",
         [](BusinessSettingsForm& f) { f.minStockQuantityAlert = "1.5"; },
         {{Field::minStockQuantityAlert, Problem::invalidValue}}},
        {"fixed discount empty",
         [](BusinessSettingsForm& f) {
             f.discountEnabled = true;
             f.discountMode = DiscountMode::fixed;
             // Blank text counts as missing, so the problem is required. A lone point, further
             // down, is text that holds no number and gives invalidValue.
             f.discountValue = " ";
         },
         {{Field::discountValue, Problem::required}}},
        {"fixed discount of two billion",
         [](BusinessSettingsForm& f) {
             f.discountEnabled = true;
             f.discountMode = DiscountMode::fixed;
             // Validation sets no upper limit on a fixed discount. The cap of 1000000000 is
             // applied when the business is built.
             f.discountValue = "2000000000";
         },
         {}},
        {"percent discount above 100",
         [](BusinessSettingsForm& f) {
             f.discountEnabled = true;
             f.discountMode = DiscountMode::percent;
             f.discountValue = "100.5";
         },
         {{Field::discountValue, Problem::invalidValue}}},
        {"percent discount of a point",
         [](BusinessSettingsForm& f) {
             f.discountEnabled = true;
             f.discountMode = DiscountMode::percent;
             f.discountValue = ".";
         },
         {{Field::discountValue, Problem::invalidValue}}},
        {"discount off: the value is not checked",
         [](BusinessSettingsForm& f) {
             // The switch is left at its default, off, so even 500 percent raises no problem.
             f.discountMode = DiscountMode::percent;
             f.discountValue = "500";
         },
         {}},
        {"seller mode: the value is not checked",
         [](BusinessSettingsForm& f) {
             // The mode is not set because seller is the default, and in that mode even an empty
             // value passes with the discount on.
             f.discountEnabled = true;
             f.discountValue = "";
         },
         {}},
    };
    for (const Case& c : cases) {
        BusinessSettingsForm form = BusinessSettingsForm::of(stored());
        c.change(form);
        // Comparing whole maps also catches a problem reported for a field that the case did not
        // touch.
        EXPECT_EQ(validateBusinessSettings(form), c.expected) << c.what;
    }
}

TEST(BusinessSettingsForm, SavedBusinessIsReadLenientlyAndClamped) {
    BusinessSettingsForm form = BusinessSettingsForm::of(stored());
    form.name = "  Corner Cafe ";
    form.phone = "   ";
    form.address = " Main St 1 ";
    // Text out of range is pulled to the nearest limit, so 150 becomes 100, and text without a
    // number becomes 0, as the point on the next line does.
    form.taxPercent = "150";
    form.serviceChargePercent = ".";
    form.minStockQuantityAlert = "999999";
    // Validation skips the value in seller mode, so the cap on the saved amount has to come from
    // the conversion itself.
    form.discountMode = DiscountMode::seller;
    form.discountValue = "2000000000";
    // The sync code passed in replaces the stored one. No digest is passed, so the stored digest
    // and the time of its acknowledgement both carry over.
    const BusinessEntity saved = businessFromSettings(stored(), form, "NEWCODE234", std::nullopt);
    EXPECT_EQ(saved.id, "b1");
    EXPECT_EQ(saved.name, "Corner Cafe");
    EXPECT_FALSE(saved.phone.has_value());
    EXPECT_EQ(saved.address, "Main St 1");
    EXPECT_EQ(saved.currency, "USD");
    EXPECT_EQ(saved.taxPercent, 100);
    EXPECT_EQ(saved.serviceChargePercent, 0);
    EXPECT_EQ(saved.minStockQuantityAlert, 999999);
    EXPECT_EQ(saved.discountValue, 1000000000) << "clamped even when not validated";
    EXPECT_EQ(saved.syncCode, "NEWCODE234");
    EXPECT_EQ(saved.recoveryCodeHash, "stored-digest");
    EXPECT_EQ(saved.recoveryCodeAcknowledgedAt, stored().recoveryCodeAcknowledgedAt);
    EXPECT_EQ(saved.createdAt, stored().createdAt);

    form.taxPercent = "7.5";
    // Passing a digest replaces the stored one and clears the acknowledgement time with it, since
    // that time belonged to the earlier code.
    const BusinessEntity withCode = businessFromSettings(stored(), form, "NEWCODE234", "digest");
    EXPECT_EQ(withCode.taxPercent, 7.5);
    EXPECT_EQ(withCode.recoveryCodeHash, "digest");
    EXPECT_FALSE(withCode.recoveryCodeAcknowledgedAt.has_value())
        << "a new digest waits for its acknowledgement";
}
