/*
 * Builds the dashboard's sections from a single table of tiles. Each row names its section by
 * index, the audience that may see it and a flag for conditions other than the role. Rows that
 * pass both tests are copied into their section, and sections left empty are then dropped. Nothing
 * is kept between calls, so a change of language, role or business shows only after the function
 * is called again.
 */
#include "features/dashboard/presentation/dashboard_tiles.h"

#include "core/utils/sync_codes.h"
#include "l10n/app_localizations.h"

namespace {

enum class Audience { everyone, adminOrManager, admin };

// An empty optional never equals a role, so without a role only the rows for everyone pass.
bool allowed(Audience audience, std::optional<StaffRole> role) {
    switch (audience) {
        case Audience::everyone:
            return true;
        case Audience::adminOrManager:
            return role == StaffRole::admin || role == StaffRole::manager;
        case Audience::admin:
            return role == StaffRole::admin;
    }
    // Reached only for a value outside the enum; the answer is then to hide the tile.
    return false;
}

using D = DashboardDestination;
using L = AppLocalizations;

}  // namespace

// With no role the result is two sections of four tiles each, the first and the last. A manager
// also gets expenses and the catalog section, while store setup, team and account deletion need an
// admin.
std::vector<DashboardSectionData> dashboardSections(const AppLocalizations& t,
                                                    std::optional<StaffRole> role, bool restaurant,
                                                    const std::optional<BusinessEntity>& business) {
    // The section number is an index into the sections vector below, so the two must be changed
    // together.
    struct Row {
        int section;
        Audience audience;
        bool shown;
        DashboardTileData tile;
    };
    // Spaces around the code are removed for both the check and the tile's subtitle: " AB12 "
    // becomes "AB12".
    const std::optional<QString> code = business && business->syncCode
                                            ? std::optional<QString>(business->syncCode->trimmed())
                                            : std::nullopt;
    // The business is tested first, so syncEnabled is never read from an empty optional.
    const bool pairing = business && business->syncEnabled && !isPlaceholderOrMissingSyncCode(code);
    const Audience all = Audience::everyone;
    const Audience staff = Audience::adminOrManager;
    const Audience admin = Audience::admin;
    // Row order is the tile order within a section. The whole table is built before filtering, so
    // the pairing row is created even without a code, hence its fallback to an empty string. The
    // restaurant flag renames two tiles but keeps their destinations, and it shows the tables row.
    const std::vector<Row> rows = {
        {0, all, true, {AppIcon::receiptLong, t.sales(), t.receiptsTotalsTaxLineItems(), D::sales}},
        {0,
         all,
         true,
         {AppIcon::accountBalanceWallet, t.transactions(), t.amountsPerPaymentMethodSplits(),
          D::transactions}},
        {0,
         all,
         true,
         {AppIcon::requestQuote, t.taxServiceReport(), t.totalTaxAndServiceWithFilters(),
          D::taxServiceReport}},
        {0,
         all,
         true,
         {AppIcon::insights, t.businessReports(), t.bestSellersProfitMonthlyTrendsPeakHours(),
          D::businessReports}},
        {0,
         staff,
         true,
         {AppIcon::receiptLong, t.expenses2(), t.trackRentUtilitiesAndOtherOutgoings(),
          D::expenses}},
        {1,
         staff,
         true,
         {AppIcon::inventory, restaurant ? t.restaurantItems() : t.products(),
          t.catalogAddEditItems(), D::products}},
        {1,
         staff,
         true,
         {AppIcon::category, restaurant ? t.restaurantMenuCategories() : t.categories(),
          t.organizeProducts(), D::categories}},
        {1,
         staff,
         restaurant,
         {AppIcon::tableRestaurant, t.restaurantTables(), t.manageRestaurantTables(),
          D::restaurantTables}},
        {1,
         staff,
         true,
         {AppIcon::swapVert, t.stockAdjustments(), t.addOrRemoveStockWithAReason(),
          D::stockAdjustment}},
        {1,
         staff,
         true,
         {AppIcon::history, t.stockHistory(), t.reviewManualStockInOutRecords(), D::stockHistory}},
        {2,
         admin,
         true,
         {AppIcon::storefront, t.businessSettings(), t.nameCurrencyContact(), D::businessSettings}},
        {2,
         admin,
         pairing,
         {AppIcon::link, t.pairingCode(), code.value_or(QString()), D::businessSettings}},
        {2,
         admin,
         true,
         {AppIcon::payments, t.paymentMethods(), t.cashCardAndCustomOptions(), D::paymentMethods}},
        {2,
         admin,
         true,
         {AppIcon::people, t.customers(), t.manageCustomerListCreditAccounts(), D::customers}},
        {3, admin, true, {AppIcon::group, t.staff(), t.cashiersManagersPins(), D::staff}},
        {4,
         all,
         true,
         {AppIcon::print, t.printerSettings(), t.thermalPrinterPaperSizeUsbBluetooth(),
          D::printerSettings}},
        {4, all, true, {AppIcon::tune, t.appSettings(), t.preferencesAbout(), D::appSettings}},
        {4,
         all,
         true,
         {AppIcon::feedback, t.supportFeedbackDialogTitle(), t.supportFeedbackListTileSubtitle(),
          std::nullopt}},
        {4,
         all,
         true,
         {AppIcon::policy, t.privacyPolicyLink(), t.howWeHandleYourData(), D::privacyPolicy}},
        {4,
         admin,
         true,
         {AppIcon::deleteForever, t.deleteAccount(), t.permanentlyDeleteThisBusinessAndItsData(),
          D::deleteAccount}},
    };
    // Position matters: rows with section 2 land in the third entry, store setup.
    std::vector<DashboardSectionData> sections = {
        {t.salesAndPayments(), t.receiptsFiltersPaymentLineDetail(), {}},
        {t.catalogInventory(), t.productsOrganizationAndStock(), {}},
        {t.storeSetup(), t.businessProfileAndCheckoutOptions(), {}},
        {t.team(), t.staffAccountsAndPins(), {}},
        {t.app(), t.preferencesAndAbout(), {}},
    };
    for (const Row& row : rows) {
        if (row.shown && allowed(row.audience, role)) {
            sections[size_t(row.section)].tiles.push_back(row.tile);
        }
    }
    std::vector<DashboardSectionData> shown;
    for (DashboardSectionData& section : sections) {
        // The section is moved out only after its tiles were checked, and the moved-from list is
        // not read again.
        if (!section.tiles.empty()) shown.push_back(std::move(section));
    }
    return shown;
}
