/*
 * Lists the keys as two macros that take another macro, X, and apply it to every entry. The class
 * header passes an X that declares an accessor and the source file one that defines it, so a new
 * line here yields both: X(tryAgain) gives tryAgain() and its body. Nothing stands between the
 * entries, so X must bring any comma or semicolon its use needs. A key repeated in or across the
 * lists would declare a member twice and stop the build. Every line of a list but its last ends in
 * a backslash, and a line comment placed inside would swallow the entries after it.
 */
#pragma once

// Every key of the text catalogue, once. The accessors of AppLocalizations, the key enum and the
// names the tables are matched against all expand from these two lists, so a key cannot exist in
// one place and be missing in another.
//
// Plain texts:            X(key)
// Texts with parameters:  X(key, (parameter declarations), (parameter names))
//   whole numbers are qint64 (shown as plain digits), texts QString (inserted as they are), values
//   QVariant (shown by their text form). The parameter names are the names used in the templates.
// Keys that are C++ keywords carry a trailing underscore here (delete_, export_); the tables spell
// them without it.

// clang-format off
#define APP_LOCALIZATIONS_PLAIN_KEYS(X) \
    X(databaseDamagedWaysOn) \
    X(keepDamagedFileAndStartNew) \
    X(keepFileAsideAndStartNew) \
    X(databaseNotThisApps) \
    X(tryAgain) \
    X(retry) \
    X(databaseCannotBeWritten) \
    X(databaseDiskFull) \
    X(databaseBusy) \
    X(databaseFileDamaged) \
    X(databaseReadWriteFailed) \
    X(databaseRefusedChange) \
    X(databaseReportedError) \
    X(active) \
    X(add) \
    X(addAtLeastTwoPaymentMethods) \
    X(addBusiness) \
    X(addExpense) \
    X(addSplitLine) \
    X(administrator) \
    X(all) \
    X(amount) \
    X(apply) \
    X(appSettings) \
    X(balanceDue) \
    X(balanceLastLineToTotal) \
    X(business) \
    X(businessSettings) \
    X(cancel) \
    X(cash) \
    X(cashier) \
    X(categories) \
    X(categoryFieldLabel) \
    X(clear) \
    X(cloudSyncSetServerUrlFirst) \
    X(confirmPin) \
    X(creditBalance) \
    X(customer) \
    X(customers) \
    X(dashboard) \
    X(date) \
    X(delete_) \
    X(deleteAccount) \
    X(discount) \
    X(edit) \
    X(enterAName) \
    X(expenses2) \
    X(export_) \
    X(exportCsv) \
    X(exportPdf) \
    X(fileSharingNotReadyStopAndRunAgain) \
    X(filters) \
    X(incorrectPin) \
    X(invalidValue) \
    X(kitchen) \
    X(manageRestaurantTables) \
    X(name) \
    X(no) \
    X(noBusinessSelected) \
    X(noProductsMatchSearch) \
    X(noRowsToExportForSelectedFilters) \
    X(noteOptional) \
    X(ok) \
    X(onlyAdministratorsCanManageStoreSettings) \
    X(outOfStock) \
    X(paid) \
    X(paidInFull) \
    X(pairingCode) \
    X(partial) \
    X(payment) \
    X(paymentMethods) \
    X(pdfSharingNotReadyStopAndRunAgain) \
    X(phone) \
    X(phoneOptional) \
    X(pin4To8Digits) \
    X(pinLengthHint) \
    X(pinMustBe4To8Digits) \
    X(pinsDoNotMatch) \
    X(preparingPdf) \
    X(printerSettings) \
    X(printing) \
    X(printReceipt) \
    X(printReceiptDevicePrint) \
    X(privacyPolicyLink) \
    X(products) \
    X(profile) \
    X(quantityUnitsLabel) \
    X(reEnterPin) \
    X(refresh) \
    X(refunded) \
    X(remove) \
    X(removeLine) \
    X(rename) \
    X(required) \
    X(restaurantTables) \
    X(saleNotFound) \
    X(saleNumber) \
    X(sales) \
    X(save) \
    X(saveChanges) \
    X(scanBarcode) \
    X(searchNameSkuBarcode) \
    X(select) \
    X(selectCustomDateRange) \
    X(service) \
    X(serviceCharge) \
    X(sessionErrorSignInAgain) \
    X(sevenDays) \
    X(sharePdf) \
    X(splitAmountsMatchTotal) \
    X(splitPayment) \
    X(stockAdjustmentTitle) \
    X(stockHistory) \
    X(stockNotTracked) \
    X(subtotal) \
    X(supportFeedbackDialogTitle) \
    X(tax) \
    X(thankYou) \
    X(thirtyDays) \
    X(today) \
    X(total) \
    X(trackRentUtilitiesAndOtherOutgoings) \
    X(transactions) \
    X(unknown) \
    X(unpaid) \
    X(wipeDevice) \
    X(wipeDeviceTitle) \
    X(yes) \
    X(aboutTallymar) \
    X(anonymousUsageDescription) \
    X(anonymousUsageDetails) \
    X(anonymousUsageStatistics) \
    X(autoFullscreenOnStartup) \
    X(chooseAppearanceDescription) \
    X(chooseLanguageDescription) \
    X(couldNotUpdateAnonymousUsage) \
    X(dark) \
    X(device) \
    X(display) \
    X(followsDeviceLanguage) \
    X(followsDeviceTheme) \
    X(language) \
    X(languageArabic) \
    X(languageArabicSelected) \
    X(languageEnglish) \
    X(languageEnglishSelected) \
    X(languageFrench) \
    X(languageFrenchSelected) \
    X(languageGerman) \
    X(languageGermanSelected) \
    X(languagePortuguese) \
    X(languagePortugueseSelected) \
    X(languageSpanish) \
    X(languageSpanishSelected) \
    X(launchTheAppInFullscreenModeAutomatically) \
    X(light) \
    X(loadingLanguageSetting) \
    X(loadingThemeSetting) \
    X(offlineFirstPos) \
    X(posFeedbackDescription) \
    X(posFeedbackHaptics) \
    X(posFeedbackHapticsSubtitle) \
    X(posFeedbackSounds) \
    X(posFeedbackSoundsSubtitle) \
    X(preferences) \
    X(privacy) \
    X(soundsAndHaptics) \
    X(willUseDarkMode) \
    X(willUseLightMode) \
    X(windowAndDisplayOptionsForThisDevice) \
    X(wipeDeviceConfirm) \
    X(wipeDeviceDone) \
    X(wipeDeviceMessage) \
    X(wipingDevice) \
    X(cloudSyncBackendUnavailable) \
    X(kitchenRestaurantOnly) \
    X(openOrders) \
    X(noOpenOrders) \
    X(tableNameAlreadyUsed) \
    X(publicMenu) \
    X(waiterRestaurantOnly) \
    X(done) \
    X(space) \
    X(changeUser) \
    X(chooseBusinessThenTapNameForPin) \
    X(enterPin) \
    X(fastOfflineCheckout) \
    X(liveStockTracking) \
    X(noActiveStaffForBusiness) \
    X(reportsAnalytics) \
    X(resetPinContactOwner) \
    X(selectBusiness) \
    X(selectYourAccount) \
    X(staffRoleManagement) \
    X(unlock) \
    X(welcomeBack) \
    X(whoIsSigningIn) \
    X(yourAllInOnePointOfSaleSystem) \
    X(unableToLoadPrivacyPolicy) \
    X(account) \
    X(signOut) \
    X(additionalDetailsOptional) \
    X(contactEmailRequired) \
    X(deletionRequestEmailHint) \
    X(localDataOnThisDeviceIsNotAffectedUse) \
    X(pleaseEnterYourContactEmailForDataDeletionRequests) \
    X(requestsAreProcessedWithin30DaysYourEmailIs) \
    X(submitDeletionRequest) \
    X(supportDeletionItems) \
    X(supportFeedbackCategoryBug) \
    X(supportFeedbackCategoryDataDeletion) \
    X(supportFeedbackCategoryFeature) \
    X(supportFeedbackCategoryOther) \
    X(supportFeedbackCategoryQuestion) \
    X(supportFeedbackContactOptional) \
    X(supportFeedbackFailedUnknown) \
    X(supportFeedbackMessageHint) \
    X(supportFeedbackMessageLabel) \
    X(supportFeedbackMessageTooShort) \
    X(supportFeedbackSent) \
    X(supportFeedbackSubmit) \
    X(whatGetsDeleted) \
    X(itemsAddedToOrder) \
    X(adjustQuantityWithButtons) \
    X(clearCart) \
    X(addSelect) \
    X(addTableBeforeOrder) \
    X(amountPaidNow) \
    X(choosePayment) \
    X(completeCreditSale) \
    X(creditSale) \
    X(paidNow) \
    X(payVia) \
    X(quickAdd) \
    X(searchCustomers) \
    X(selectCustomer) \
    X(selectTable) \
    X(selectTableDescription) \
    X(walkInCustomer) \
    X(kitchenHistory) \
    X(kitchenMarkCompleted) \
    X(kitchenMarkPreparing) \
    X(kitchenMarkReady) \
    X(kitchenQueue) \
    X(noKitchenHistory) \
    X(noKitchenOrders) \
    X(kitchenStatusCompleted) \
    X(kitchenStatusPreparing) \
    X(kitchenStatusReady) \
    X(bluetoothPermissionRequired) \
    X(bluetoothPrinterSelectedSaveToApply) \
    X(configureNetworkBluetoothOrUsbReceiptPrinterAndSave) \
    X(configureYourReceiptPrinterChangesAreNotAppliedUntil) \
    X(connectionType) \
    X(enableBluetoothFirst) \
    X(enterValidIpv4) \
    X(enterValidPrinterIp) \
    X(noPairedBluetoothDevices) \
    X(noPrinterSelectedYet) \
    X(noUsbPrintersDetected) \
    X(paperSize) \
    X(printer) \
    X(printerIpAddress) \
    X(printerSettingsSaved) \
    X(printerSetup) \
    X(printerTestItem) \
    X(printerTestStore) \
    X(receiptTemplate) \
    X(receiptTemplateClassic) \
    X(receiptTemplateClassicDescription) \
    X(receiptTemplateMinimal) \
    X(receiptTemplateMinimalDescription) \
    X(receiptTemplateModern) \
    X(receiptTemplateModernDescription) \
    X(savePrinterSettings) \
    X(saveSettings) \
    X(saving) \
    X(searchPairedPrinters) \
    X(selectBluetoothPrinterBeforeSaving) \
    X(selectedBluetoothPrinter) \
    X(selectedUsbPrinter) \
    X(selectUsbPrinterBeforeSaving) \
    X(showInstalledPrinters) \
    X(testPrintSelectedPrinter) \
    X(testPrintsUseTheLastSavedSettings) \
    X(usbInterfaceValidation) \
    X(usbPrinter) \
    X(usbPrinterSelectedSaveToApply) \
    X(usbPrintersSupportedPlatforms) \
    X(poweredByTallymar) \
    X(noErrorMessage) \
    X(printerPluginNotReady) \
    X(printerNotSetUp) \
    X(selectInstalledUsbPrinter) \
    X(printerRejectedJob) \
    X(printerRefusedConnection) \
    X(printerTimedOut) \
    X(printerUnreachable) \
    X(printerDroppedConnection) \
    X(printingNotReady) \
    X(receiptSentToPrinter) \
    X(saleComplete) \
    X(addBusinessToStartSelling) \
    X(cannotAddOutOfStock) \
    X(cart) \
    X(createOrSelectBusinessFromDashboard) \
    X(noProductsYetAddInProductsScreen) \
    X(onScreenKeyboard) \
    X(pointOfSale) \
    X(addTable) \
    X(noRestaurantTables) \
    X(renameTable) \
    X(tableName) \
    X(barcodeNeedsCameraDevice) \
    X(cannotAddThisProduct) \
    X(close) \
    X(completeSale) \
    X(sendToKitchen) \
    X(currentOrder) \
    X(kitchenStatusNew) \
    X(noItemsYet) \
    X(tapProductToAdd) \
    X(pointCameraAtBarcodeOrQr) \
    X(addCategory) \
    X(categoryDeleted) \
    X(categoryUpdated) \
    X(createCategoriesToOrganizeProducts) \
    X(deleteCategory) \
    X(noCategoriesYet) \
    X(renameCategory) \
    X(categoryName) \
    X(create) \
    X(availableOnPos) \
    X(barcode) \
    X(basicInformation) \
    X(camera) \
    X(noCameraAvailable) \
    X(category) \
    X(costPrice) \
    X(couldNotSaveImage) \
    X(pictureFormatNotSupported) \
    X(description) \
    X(editProduct) \
    X(eGEspressoTShirt) \
    X(enterValidPrice) \
    X(forProfitTracking) \
    X(gallery) \
    X(inventory) \
    X(noCategory) \
    X(noImage) \
    X(optionalShortDescription) \
    X(organization) \
    X(price) \
    X(pricing) \
    X(productImage) \
    X(productNotFound) \
    X(restaurantTrackStockQuantityDescription) \
    X(savedAsOpeningStockAdjustment) \
    X(scanWithCamera) \
    X(serviceProduct) \
    X(servicesDoNotTrackStockQuantity) \
    X(sku) \
    X(stockQuantity) \
    X(trackStockQuantity) \
    X(trackStockQuantityDescription) \
    X(type) \
    X(useStockAdjustmentToChangeInventory) \
    X(visibility) \
    X(whenOffThisProductIsHiddenFromTheRegister) \
    X(wholeNumberRequired) \
    X(addYourFirstProductToStartSellingOnThe) \
    X(catalogAvailability) \
    X(csvFileEmpty) \
    X(csvRequiresNameAndPrice) \
    X(downloadTemplate) \
    X(exportStockPdf) \
    X(importCsv) \
    X(importExport) \
    X(noProductsInThisCategory) \
    X(noProductsToExport) \
    X(noProductsYet) \
    X(off) \
    X(on) \
    X(productStockExport) \
    X(restock) \
    X(search) \
    X(selectABusinessFromTheDashboardToManageProducts) \
    X(addStock) \
    X(adjustInventory) \
    X(adjustInventoryDescription) \
    X(adjustProductInventory) \
    X(applyAdjustment) \
    X(enterValidQuantity) \
    X(noPermissionAdjustStock) \
    X(noProductsFound) \
    X(optionalNoteAboutThisAdjustment) \
    X(removeStock) \
    X(selectABusinessToAdjustStock) \
    X(selectProduct) \
    X(selectReason) \
    X(stockUpdated) \
    X(viewAdjustmentHistory) \
    X(allProducts) \
    X(allReasons) \
    X(inventoryAudit) \
    X(manualInventoryCorrections) \
    X(noBusinessSelectedSelectAndTryAgain) \
    X(noMatchingRecords) \
    X(noPermissionViewStockHistory) \
    X(range) \
    X(showingDefaultHistoryView) \
    X(stockAdjustmentHistory) \
    X(trackEveryManualStockCorrection) \
    X(reasonCorrectionAdd) \
    X(reasonCorrectionRemove) \
    X(reasonCustomerReturn) \
    X(reasonDamagedWaste) \
    X(reasonDisposedStock) \
    X(reasonExpired) \
    X(reasonInitialStock) \
    X(reasonOtherReceipt) \
    X(reasonPosSale) \
    X(reasonPurchaseDelivery) \
    X(reasonSaleRefund) \
    X(reasonSoldOutsidePos) \
    X(reasonTheftLoss) \
    X(manualStockCorrectionsWillAppearHere) \
    X(noManualStockAdjustmentsForProductYet) \
    X(accessRestricted) \
    X(addProduct) \
    X(categoryIcon) \
    X(dateRange) \
    X(direction) \
    X(filterHistory) \
    X(last30Days) \
    X(last7Days) \
    X(last90Days) \
    X(netUnits) \
    X(newCategory) \
    X(noAdjustmentsMatchFilters) \
    X(product) \
    X(reason) \
    X(records) \
    X(reset) \
    X(stockIn) \
    X(stockOut) \
    X(tryExpandingDateRangeOrClearingFilter) \
    X(addItems) \
    X(allocateBalanceBetweenPaymentMethods) \
    X(balanceClearedSuccessfully) \
    X(clearBalance) \
    X(clearOutstandingBalance) \
    X(editPlacedItem) \
    X(howWasBalancePaid) \
    X(lastOrderItemCannotBeRemoved) \
    X(lineItems) \
    X(managerAdmin) \
    X(openOrderPayment) \
    X(orderClosed) \
    X(orderClosedSuccessfully) \
    X(orderItemRemoved) \
    X(orderItemUpdated) \
    X(orderOpen) \
    X(outstandingBalance) \
    X(payAndCloseOrder) \
    X(paymentSplits) \
    X(setAsidePayments) \
    X(setAsidePaymentsNote) \
    X(printBill) \
    X(printBillDevicePrint) \
    X(printShare) \
    X(processing) \
    X(receiptDetails) \
    X(refund) \
    X(refundSaleDescription) \
    X(refundTransaction) \
    X(removeOrderItemDescription) \
    X(saleRefunded) \
    X(summary) \
    X(allCustomers) \
    X(allUsers) \
    X(expenses) \
    X(netSales) \
    X(noSalesFound) \
    X(noSalesToExportForSelectedFilters) \
    X(outstanding) \
    X(receiptsAndExports) \
    X(selectABusinessFromTheDashboardToViewSales) \
    X(tryDifferentDateOrRefundFilter) \
    X(unknownNoUser) \
    X(yourSales) \
    X(grossTotal) \
    X(noSalesMatchYourFilters) \
    X(selectABusinessToViewTaxServiceReports) \
    X(serviceFee) \
    X(taxService) \
    X(totalsFromFilteredSales) \
    X(allMethods) \
    X(netTotal) \
    X(noPaymentLinesFound) \
    X(noTransactionsToExportForSelectedFilters) \
    X(paymentLinesAndSplits) \
    X(selectABusinessToViewPaymentTransactions) \
    X(tryAnotherDateRangePaymentMethodOrRefundFilter) \
    X(yourPaymentLines) \
    X(finalLabel) \
    X(receiptNumberExample) \
    X(searchReceiptNumber) \
    X(tryADifferentDateRangeOrRefundStatus) \
    X(allDates) \
    X(average) \
    X(bestSellingProducts) \
    X(busiestTimesBasedOnSalesCount) \
    X(businessInsights) \
    X(categoryPerformance) \
    X(categoryPerformanceReport) \
    X(closingStock) \
    X(estimatedCost) \
    X(expensesByCategory) \
    X(grossProfit) \
    X(inventoryMovementHeading) \
    X(inventoryMovementReport) \
    X(latest) \
    X(lowStockAlert) \
    X(modernAnalyticsSnapshotForYourSelectedFilters) \
    X(monthlyPerformanceOverTime) \
    X(monthlyTrends) \
    X(mostSoldProductsWithQuantitySoldAndRevenueGenerated) \
    X(netProfit) \
    X(noMonthlyTrendDataYet) \
    X(noReportDataToExport) \
    X(openingSoldRestockedOtherReasonsDamagedAndClosingStock) \
    X(paymentMethodReport) \
    X(peakSalesHours) \
    X(productProfitability) \
    X(productProfitabilityReport) \
    X(productsWithHighestProfitNotJustHighestQuantitySold) \
    X(profitAnalysis) \
    X(revenue) \
    X(revenueByProductCategory) \
    X(revenueMixCostExpensesAndNetProfit) \
    X(revenueTrend) \
    X(salesTransactionsAndAverageOrderValueByStaff) \
    X(slowMovingStockToReviewForPricingOrReordering) \
    X(staffPerformance) \
    X(staffPerformanceReport) \
    X(totalsByPaymentMethodForThisPeriod) \
    X(unassigned) \
    X(uncategorized) \
    X(useThisToPlanRestockingForFastMovingItems) \
    X(worstSellingProducts) \
    X(activeBusiness) \
    X(addOrRemoveStockWithAReason) \
    X(amountsPerPaymentMethodSplits) \
    X(app) \
    X(atOrBelowThreshold) \
    X(bestSellersProfitMonthlyTrendsPeakHours) \
    X(businessProfileAndCheckoutOptions) \
    X(cashCardAndCustomOptions) \
    X(cashiersManagersPins) \
    X(catalogAddEditItems) \
    X(catalogInventory) \
    X(chooseBusinessFromMenuToOpenDashboard) \
    X(grossFinalAmount) \
    X(howWeHandleYourData) \
    X(inCatalog) \
    X(lowStock) \
    X(manageCustomerListCreditAccounts) \
    X(nameCurrencyContact) \
    X(organizeProducts) \
    X(outstandingDebt) \
    X(permanentlyDeleteThisBusinessAndItsData) \
    X(preferencesAbout) \
    X(preferencesAndAbout) \
    X(productsOrganizationAndStock) \
    X(receiptsFiltersPaymentLineDetail) \
    X(receiptsTotalsTaxLineItems) \
    X(restaurantItems) \
    X(restaurantMenuCategories) \
    X(revenueToday) \
    X(reviewManualStockInOutRecords) \
    X(salesAndPayments) \
    X(salesToday) \
    X(staff) \
    X(staffAccountsAndPins) \
    X(storeSetup) \
    X(supportFeedbackListTileSubtitle) \
    X(taxServiceReport) \
    X(team) \
    X(thermalPrinterPaperSizeUsbBluetooth) \
    X(totalTaxAndServiceWithFilters) \
    X(totalUnpaidPartialCreditBalancesTapToView) \
    X(transactionsCompleted) \
    X(businessReports) \
    X(addCustomer) \
    X(addCustomersToTrackPurchasesAndOfferCreditSales) \
    X(addFirstCustomer) \
    X(defaultLabel) \
    X(deleteCustomer) \
    X(editCustomer) \
    X(email) \
    X(fullName) \
    X(nameIsRequired) \
    X(newCustomer) \
    X(noCustomersYet) \
    X(note) \
    X(expenseCategoryInventorySupplies) \
    X(expenseCategoryMaintenance) \
    X(expenseCategoryMarketing) \
    X(expenseCategoryOther) \
    X(expenseCategoryRent) \
    X(expenseCategorySalaries) \
    X(expenseCategoryTransport) \
    X(expenseCategoryUtilities) \
    X(customCategory) \
    X(editExpense) \
    X(enterCategory) \
    X(enterValidAmount) \
    X(expenseAdded) \
    X(expenseUpdated) \
    X(none) \
    X(paymentMethodOptional) \
    X(allCategories) \
    X(allTime) \
    X(deleteExpense) \
    X(expenseRemoved) \
    X(noExpensesFound) \
    X(onlyManagersAndAdministratorsCanManageExpenses) \
    X(totalExpenses) \
    X(tryADifferentDateRangeOrCategory) \
    X(addAtLeastOneMethodForCheckout) \
    X(addPaymentMethod) \
    X(noPaymentMethods) \
    X(paymentMethodAdded) \
    X(paymentMethodNameHint) \
    X(paymentMethodRemoved) \
    X(removePaymentMethodQuestion) \
    X(renamePaymentMethod) \
    X(saved) \
    X(card) \
    X(credit) \
    X(addStaff) \
    X(addStaffMember) \
    X(cannotDisableOwnAccount) \
    X(createTeamMemberAccount) \
    X(disable) \
    X(disabled) \
    X(disableStaffAccount) \
    X(displayName) \
    X(editStaffMember) \
    X(eGJaneSmith) \
    X(enable) \
    X(enableStaffAccount) \
    X(enterDisplayName) \
    X(leaveBlankToKeepCurrent) \
    X(newPinOptional) \
    X(noStaffMatchSearchFilter) \
    X(noStaffYetAddFirstTeamMember) \
    X(onlyAdministratorsCanManageStaff) \
    X(pinRequiredForNewStaff) \
    X(role) \
    X(searchByNameOrRole) \
    X(showDisabledStaff) \
    X(staffAccessControlDescription) \
    X(staffManagement) \
    X(teamAccessControl) \
    X(updateStaffDetails) \
    X(changePin) \
    X(currentPin) \
    X(manager) \
    X(pinUpdated) \
    X(confirmNewPin) \
    X(kitchenRole) \
    X(waiterRole) \
    X(addAnotherStoreDescription) \
    X(addressOptional) \
    X(blockSaleWhenOutOfStockDescription) \
    X(businessNameExample) \
    X(createBusiness) \
    X(newBusiness) \
    X(allowApplyingOrderDiscountAtCheckoutCart) \
    X(allowCreditSales) \
    X(appliedToNetAfterDiscountAndServiceChargeLeave) \
    X(appliedToNetAfterDiscountBeforeTaxLeaveEmpty) \
    X(businessSaved) \
    X(chooseFromGallery) \
    X(copiedToClipboard) \
    X(copy) \
    X(couldNotSaveLogo) \
    X(currencyCode) \
    X(currencyCodeHint) \
    X(discountMode) \
    X(discountPercent) \
    X(enableBackupAndSyncDescription) \
    X(enableDiscount) \
    X(enableOnlineSync) \
    X(fixedAmount) \
    X(fixedDiscountAmount) \
    X(fixedDiscountHelp) \
    X(letCashiersMarkASaleAsCreditDeferredPayment) \
    X(logo) \
    X(minStockQuantityAlert) \
    X(minStockQuantityAlertHelp) \
    X(percentage) \
    X(percentDiscountHelp) \
    X(preparingPairingCode) \
    X(recoveryCodeConfirmSaved) \
    X(recoveryCodeDialogBody) \
    X(recoveryCodeDialogTitle) \
    X(regenerate) \
    X(regeneratePairingCode) \
    X(regeneratePairingCodeDescription) \
    X(regeneratePairingCodeQuestion) \
    X(removeLogo) \
    X(savedLocallySyncLater) \
    X(saveToUseCodeOnAnotherDevice) \
    X(sellerDetermine) \
    X(serviceChargePercent) \
    X(takePhoto) \
    X(taxPercent) \
    X(ten) \
    X(useThisOnAnotherDeviceToJoin) \
    X(accountDeleted) \
    X(couldNotDeleteAccount) \
    X(deleteAccountItems) \
    X(deleteAccountPermanently) \
    X(deleteAccountWarning) \
    X(thisPermanentlyDeletes) \
    X(addProductsAndCategoriesRightAfterThisStep) \
    X(addressExample) \
    X(allDataIsStoredOnDeviceNoInternetRequired) \
    X(alreadyHaveABusiness) \
    X(back) \
    X(blockTrackedItemsWhenOutOfStock) \
    X(blockTrackedItemsWhenOutOfStockDescription) \
    X(bluetoothThermalPrinterSupportedOutOfTheBox) \
    X(businessNameExampleSunriseCafe) \
    X(checkoutStopsIfALineItemExceedsAvailableStock) \
    X(connecting) \
    X(serverCannotBeReached) \
    X(contactInventory) \
    X(continueAction) \
    X(createBusinessAndSignIn) \
    X(creating) \
    X(details) \
    X(eGJohnSmith) \
    X(enterRecoveryCode) \
    X(enterYourBusinessName) \
    X(enterYourNameAsAdministrator) \
    X(getStarted) \
    X(inventoryTracking) \
    X(joinExistingBusiness) \
    X(noRecordsRestoredForPairingCode) \
    X(onboardingIntro) \
    X(optionalTheseAppearOnReceiptsEditAnytime) \
    X(pairingCodeExample) \
    X(quickSetup) \
    X(receiptPrinting) \
    X(recoverWithCodeButton) \
    X(recoveryCodeFieldLabel) \
    X(recoveryCodePasteHint) \
    X(recoveryRestoreDialogTitle) \
    X(rememberYourPinItCannotBeRecoveredWithoutYour) \
    X(restaurant) \
    X(restaurantDetails) \
    X(restaurantDetailsDescription) \
    X(restaurantKitchenWorkflow) \
    X(restaurantKitchenWorkflowDescription) \
    X(restaurantName) \
    X(restaurantNameAppearsOnOrdersAndReceipts) \
    X(restaurantNameExample) \
    X(restaurantOnboardingIntro) \
    X(restaurantOpenOrderPayments) \
    X(restaurantOpenOrderPaymentsDescription) \
    X(restore) \
    X(restoreCompletedNoBusinessesFound) \
    X(restoring) \
    X(thisNameAppearsOnReceiptsAndTheAppHeader) \
    X(welcome) \
    X(welcomeToTallymar) \
    X(welcomeToTallymarRestaurant) \
    X(worksOffline) \
    X(youCanChangeYourBusinessNameAndCurrencyIn) \
    X(yourBusiness) \
    X(yourName) \
    X(yourRestaurant) \
    X(address) \
    X(blockSaleWhenOutOfStock) \
    X(businessName) \
    X(currency) \
    X(stockAdjustments) \
    X(saleSavedPrintReceiptFromHistory) \
    X(showingDefaultHistoryViewToday) \
    X(restartAppToSyncAgain) \
    X(unsyncedBusinessesOnDevice) \
    X(deleteAnyway)

// The parentheses around the second and third arguments keep their commas from splitting the entry
// into more macro arguments. The third must repeat the names declared in the second, since the
// accessor's body passes them on to fill. Callers pass arguments by position, and the order
// differs between similar keys: generatedWithSalesCount takes the timestamp first,
// generatedWithLinesCount the count. Exchanging two parameters of the same type, such as entered
// and maximum in pinEnteredProgress, still compiles at every call but swaps the numbers shown, so
// callers must change along with it.
#define APP_LOCALIZATIONS_PARAM_KEYS(X) \
    X(couldNotExportCsv, (const QString& error), (error)) \
    X(couldNotExportPdf, (const QString& error), (error)) \
    X(couldNotLoadBusinesses, (const QString& error), (error)) \
    X(couldNotLoadPaymentMethods, (const QString& error), (error)) \
    X(couldNotLoadProducts, (const QString& error), (error)) \
    X(couldNotLoadStaff, (const QString& error), (error)) \
    X(differenceAmount, (const QString& amount), (amount)) \
    X(generatedWithSalesCount, (const QString& timestamp, qint64 count), (timestamp, count)) \
    X(itemsSelected, (qint64 count), (count)) \
    X(productIdLabel, (const QVariant& productId), (productId)) \
    X(saleIdLabel, (const QVariant& sale), (sale)) \
    X(saveFailed, (const QString& error), (error)) \
    X(stockCount, (qint64 quantity), (quantity)) \
    X(unexpectedError, (const QString& error), (error)) \
    X(couldNotUpdateFullscreen, (const QString& error), (error)) \
    X(couldNotUpdateLanguage, (const QString& error), (error)) \
    X(couldNotUpdatePosFeedback, (const QString& error), (error)) \
    X(couldNotUpdateTheme, (const QString& error), (error)) \
    X(wipeDeviceFailed, (const QString& error), (error)) \
    X(couldNotStart, (const QString& error), (error)) \
    X(databaseDamaged, (const QString& file), (file)) \
    X(databaseFileCannotBeWritten, (const QString& file), (file)) \
    X(exportSavedTo, (const QString& file), (file)) \
    X(couldNotSetDamagedFileAside, (const QString& error), (error)) \
    X(databaseCopyDiskFull, (const QString& file), (file)) \
    X(databaseCopyFailed, (const QString& file, const QString& error), (file, error)) \
    X(keepFileAsideWaysOn, (const QString& file), (file)) \
    X(databaseUpgradeFailed, (const QString& file, const QString& copy), (file, copy)) \
    X(oldDatabaseFileKept, (const QString& file), (file)) \
    X(preferencesFileUnreadable, (const QString& file), (file)) \
    X(preferencesStartedAnew, (const QString& file), (file)) \
    X(enterAtLeastDigits, (qint64 minimum), (minimum)) \
    X(pinEnteredProgress, (qint64 entered, qint64 maximum), (entered, maximum)) \
    X(staffError, (const QString& error), (error)) \
    X(supportFeedbackFailed, (const QString& error), (error)) \
    X(addItemsToOrder, (const QVariant& order), (order)) \
    X(addSelectedItems, (qint64 count), (count)) \
    X(orderLineAndItems, (qint64 lines, qint64 items), (lines, items)) \
    X(serviceWithPercent, (const QVariant& rate), (rate)) \
    X(taxWithPercent, (const QString& rate), (rate)) \
    X(creditSaleForCustomer, (const QVariant& customer), (customer)) \
    X(notEnoughStockForProduct, (const QVariant& product, qint64 available, qint64 inCart), (product, available, inCart)) \
    X(orderSentToKitchen, (const QVariant& order), (order)) \
    X(productNoLongerAvailable, (const QVariant& product), (product)) \
    X(kitchenUpdateFailed, (const QString& error), (error)) \
    X(orderSentBy, (const QString& name), (name)) \
    X(couldNotLoadBluetoothPrinters, (const QString& error), (error)) \
    X(couldNotLoadUsbPrinters, (const QString& error), (error)) \
    X(couldNotSavePrinterSettings, (const QString& error), (error)) \
    X(couldNotPrint, (const QString& error), (error)) \
    X(printFailed, (const QString& error), (error)) \
    X(printFailedWithCode, (const QString& code, const QString& message), (code, message)) \
    X(cashierName, (const QString& name), (name)) \
    X(couldNotPrintToNamedPrinter, (const QString& printer), (printer)) \
    X(printingReceiptToPrinter, (const QString& printer), (printer)) \
    X(receiptSentToNamedPrinter, (const QString& printer), (printer)) \
    X(cartWithCount, (qint64 count), (count)) \
    X(pictureTooLarge, (qint64 width, qint64 height), (width, height)) \
    X(maximumInCartAvailableStock, (qint64 available), (available)) \
    X(removeTableConfirmation, (const QString& table), (table)) \
    X(maximumQuantityAvailableStock, (qint64 available), (available)) \
    X(createdOn, (const QString& date), (date)) \
    X(deleteCategoryDescription, (const QString& name), (name)) \
    X(deleteFailed, (const QString& error), (error)) \
    X(couldNotCreate, (const QString& error), (error)) \
    X(categoriesError, (const QString& error), (error)) \
    X(couldNotDownloadTemplate, (const QString& error), (error)) \
    X(couldNotImportCsv, (const QString& error), (error)) \
    X(couldNotPickCsv, (const QString& error), (error)) \
    X(csvImportStopped, (qint64 written, const QString& error), (written, error)) \
    X(csvQuoteNotClosed, (qint64 line), (line)) \
    X(csvFileTooLarge, (qint64 megabytes), (megabytes)) \
    X(importCompleted, (qint64 created, qint64 skipped, qint64 updated), (created, skipped, updated)) \
    X(itemCountLabel, (qint64 count), (count)) \
    X(quantityUnits, (qint64 quantity), (quantity)) \
    X(currentStock, (qint64 quantity), (quantity)) \
    X(productsSelected, (qint64 count), (count)) \
    X(stockWithCount, (qint64 quantity), (quantity)) \
    X(couldNotLoadHistory, (const QString& error), (error)) \
    X(matchingRecords, (qint64 count), (count)) \
    X(staffIdLabel, (const QVariant& staffId), (staffId)) \
    X(stockAdjustmentHistoryForBusiness, (const QVariant& business), (business)) \
    X(byStaffId, (const QVariant& staffId), (staffId)) \
    X(couldNotLoadStockHistory, (const QString& error), (error)) \
    X(stockHistoryForProduct, (const QVariant& product), (product)) \
    X(couldNotLoadCategories, (const QString& error), (error)) \
    X(generatedRecords, (const QString& timestamp, qint64 count), (timestamp, count)) \
    X(updateFailed, (const QString& error), (error)) \
    X(couldNotClearBalance, (const QVariant& error), (error)) \
    X(refundedAt, (const QString& date), (date)) \
    X(refundSaleQuestion, (const QVariant& sale), (sale)) \
    X(removeOrderItemQuestion, (const QVariant& item), (item)) \
    X(salesExportTitle, (const QVariant& business), (business)) \
    X(businessMetricReport, (const QVariant& business, const QString& metric), (business, metric)) \
    X(generatedWithLinesCount, (qint64 count, const QString& timestamp), (count, timestamp)) \
    X(transactionsExportTitle, (const QVariant& business), (business)) \
    X(businessReportsTitle, (const QVariant& business), (business)) \
    X(lowStockBelow, (qint64 threshold), (threshold)) \
    X(marginIsPositive, (const QString& percent), (percent)) \
    X(couldNotLoadDashboard, (const QString& error), (error)) \
    X(couldNotDeleteCustomer, (const QString& error), (error)) \
    X(couldNotLoadCustomers, (const QString& error), (error)) \
    X(couldNotSaveCustomer, (const QString& error), (error)) \
    X(customerRemoved, (const QVariant& name), (name)) \
    X(removeCustomerConfirmation, (const QVariant& name), (name)) \
    X(amountWithCurrency, (const QString& currency), (currency)) \
    X(couldNotSaveExpense, (const QString& error), (error)) \
    X(couldNotDeleteExpense, (const QString& error), (error)) \
    X(couldNotLoadExpenses, (const QString& error), (error)) \
    X(entriesCount, (qint64 count), (count)) \
    X(removeExpenseConfirmation, (const QVariant& category, const QString& amount), (category, amount)) \
    X(removePaymentMethodDescription, (const QString& name), (name)) \
    X(areYouSureEnableDisableStaff, (const QString& action, const QVariant& name), (action, name)) \
    X(staffDisabled, (const QVariant& name), (name)) \
    X(staffEnabled, (const QVariant& name), (name)) \
    X(couldNotCreateBusiness, (const QString& error), (error)) \
    X(couldNotRegenerate, (const QString& error), (error)) \
    X(newPairingCode, (const QString& code), (code)) \
    X(typeWordToConfirm, (const QString& word), (word)) \
    X(couldNotCreateAdminAccount, (const QString& error), (error)) \
    X(restoreComplete, (qint64 count), (count)) \
    X(restoreFailed, (const QString& error), (error)) \
    X(restoreDownloading, (const QString& size), (size)) \
    X(restoreImporting, (qint64 count), (count)) \
    X(stepOf, (qint64 step, qint64 total), (step, total)) \
    X(stockUpdatedOnlyFor, (const QString& products, const QString& error), (products, error)) \
    X(unsyncedBusinessesWillBeWiped, (const QString& businesses), (businesses))
// clang-format on
