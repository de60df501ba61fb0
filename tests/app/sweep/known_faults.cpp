#include "known_faults.h"

namespace {

using C = LayoutCheck;

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    static const std::vector<KnownFault> faults = {
        // Products and stock.
        {"destination ProductsListScreen", "productsChipRow/QPushButton#productsChip",
         C::textCutOff},
        {"tile products", "productsChipRow/QPushButton#productsChip", C::textCutOff},
        // The add button is placed outside the screen until the first resize.
        {"destination ProductsListScreen", "QPushButton#productsAddButton", C::outsideParent},
        {"destination ProductsListScreen", "QPushButton#productsAddButton", C::sameAfterResize},
        {"new product", "productFormContent/QFrame[1]/QLabel[1]", C::textCutOff},
        {"new product", "productFormContent/QFrame[2]/QLabel[1]", C::textCutOff},
        {"new product", "productFormContent/QWidget[8]/QLabel", C::textCutOff},
        {"new product", "QPushButton#productFormAppBarSave", C::textCutOff},
        {"edit product", "productFormContent/QFrame[1]/QLabel[1]", C::textCutOff},
        {"edit product", "productFormContent/QFrame[2]/QLabel[1]", C::textCutOff},
        {"edit product", "productFormContent/QWidget[8]/QLabel", C::textCutOff},
        {"edit product", "QPushButton#productFormAppBarSave", C::textCutOff},
        {"tile categories", "QLabel#categoryCardName", C::textCutOff},
        {"tile stock adjustment", "QPushButton#stockAddOption", C::textCutOff},
        {"product stock adjustment", "QPushButton#stockAddOption", C::textCutOff},
        {"product stock adjustment", "QLineEdit#selectedProductQuantity", C::textCutOff},
        {"product stock history", "QPushButton#stockHistoryReset", C::textCutOff},
        {"product stock history", "stockSummaryTiles/QLabel", C::textCutOff},
        {"tile stock history", "stockSummaryTiles/QLabel", C::textCutOff},
        {"tile stock history", "QFrame#stockHistoryCard", C::sameAfterResize},
        // Since the pills blend their selection over 180 ms, the stock histories' range and
        // direction pills come out without room for their text, and their row moves after the
        // round trip of widths.
        {"product stock history", "PillChip#stockHistoryRangePill", C::textCutOff},
        {"product stock history", "PillChip#stockHistoryDirectionPill", C::textCutOff},
        {"product stock history", "QFrame#stockHistoryFilters/", C::sameAfterResize},
        {"tile stock history", "PillChip#stockHistoryRangePill", C::textCutOff},
        {"tile stock history", "PillChip#stockHistoryDirectionPill", C::textCutOff},
        {"tile stock history", "QFrame#stockHistoryFilterPanel/", C::sameAfterResize},
        // Sales history, transactions, tax and service report.
        {"destination SalesListScreen", "QScrollArea#salesFilterColumn/", C::outsideParent},
        {"tile sales", "QScrollArea#salesFilterColumn/", C::outsideParent},
        {"outstanding sales", "QScrollArea#salesFilterColumn/", C::outsideParent},
        {"tile transactions", "QPushButton#reportRefundSegment", C::textCutOff},
        {"tile tax and service report", "QPushButton#reportRefundSegment", C::textCutOff},
        {"tile tax and service report", "QPushButton#reportMetricSegment", C::textCutOff},
        {"open order", "BusyButton#clearBalanceButton", C::textCutOff},
        // Dashboard, staff and the shared page bar.
        {"destination DashboardScreen", "QFrame#dashboardStatCard/QLabel", C::textCutOff},
        {"destination DashboardScreen", "QWidget#dashboardSectionHeading/QLabel", C::textCutOff},
        {"tile staff", "QScrollArea#staffSideColumn/", C::outsideParent},
        {"staff dialog", "UpsertStaffDialog#upsertStaffDialog/QScrollArea/", C::outsideParent},
        {"staff dialog", "UpsertStaffDialog#upsertStaffDialog/QScrollArea/", C::textCutOff},
        {"staff dialog", "BusyButton#staffDialogSave", C::textCutOff},
        {"edit staff dialog", "UpsertStaffDialog#upsertStaffDialog/QScrollArea/", C::textCutOff},
        {"edit staff dialog", "BusyButton#staffDialogSave", C::textCutOff},
        {"customer form", "QPlainTextEdit#customerNoteField", C::textCutOff},
        {"edit customer form", "QPlainTextEdit#customerNoteField", C::textCutOff},
        {"staff profile", "QFrame#profilePinPanel/QLabel", C::textCutOff},
        // Register.
        // Kitchen display.
        {"kitchen display", "BusyButton#kitchenAdvanceButton/QLabel#trailingIcon",
         C::outsideParent},
        // Add items to an order.

    };
    return faults;
}

const KnownFault* knownFaultFor(const QString& screen, const LayoutFinding& finding) {
    for (const KnownFault& fault : knownFaults()) {
        if (fault.check == finding.check && screen == QString::fromUtf8(fault.screen) &&
            finding.widget.contains(QString::fromUtf8(fault.widget))) {
            return &fault;
        }
    }
    return nullptr;
}
