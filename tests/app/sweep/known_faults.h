#pragma once

#include <vector>

#include "layout_checks.h"

// Faults the sweep finds on screens that are being mended. The sweep reports them and does
// not fail on them; an entry goes when its screen is mended (the sweep names entries that
// no longer match anything).
struct KnownFault {
    // The surface's name in the sweep's table.
    const char* screen;
    // A part of the widget's path (LayoutFinding::widget); empty for any widget.
    const char* widget;
    LayoutCheck check;
};

const std::vector<KnownFault>& knownFaults();

// The entry of the table that names the finding, or null.
const KnownFault* knownFaultFor(const QString& screen, const LayoutFinding& finding);
