#include "known_faults.h"

namespace {

using C = LayoutCheck;

}  // namespace

const std::vector<KnownFault>& knownFaults() {
    // Seen once the sweep looked at the host's smallest window (480×600), at 1600 px and at
    // the back arrows of Arabic pages; being mended.
    static const std::vector<KnownFault> faults = {
        {"destination SalesListScreen", "salesFilterCard", C::outsideParent},
        {"outstanding sales", "salesFilterCard", C::outsideParent},
        {"tile sales", "salesFilterCard", C::outsideParent},
        {"tile transactions", "transactionsMethodBox", C::outsideParent},
        {"new product", "productFormBack", C::arrowNotMirrored},
        {"edit product", "productFormBack", C::arrowNotMirrored},
        {"tile categories", "categoriesBack", C::arrowNotMirrored},
        {"new product", "productFormSave", C::sameAfterResize},
        {"edit product", "productFormSave", C::sameAfterResize},
        {"tile stock history", "stockHistoryCardTitle", C::textCutOff},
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
