#include "known_faults.h"

namespace {

using C = LayoutCheck;

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    static const std::vector<KnownFault> faults = {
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
        {"add order items", "QWidget#pageAppBar/QLabel#pageTitle", C::textCutOff},
        // Register.
        {"cart sheet", "CartPanel#cartPanel/QLabel#cartSubtitle", C::textCutOff},
        {"customer picker", "QPushButton#customerEntry", C::textCutOff},
        // Kitchen display.
        {"kitchen display", "BusyButton#kitchenAdvanceButton/QLabel#trailingIcon",
         C::outsideParent},
        // Add items to an order.
        {"add order items", "QLabel#orderMenuItemName", C::textCutOff},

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
