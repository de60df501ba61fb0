#include "known_faults.h"

const std::vector<KnownFault>& knownFaults() {
    // None at present: a fault the sweep finds is mended, or named here with the reason it
    // stays.
    static const std::vector<KnownFault> faults = {};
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
