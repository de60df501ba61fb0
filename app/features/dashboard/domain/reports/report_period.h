#pragma once

#include <QDateTime>
#include <optional>

// The period of the business reports: start inclusive, end exclusive; an absent bound does
// not narrow. refunded: none = every closed sale, false = active only, true = refunded only.
struct ReportPeriod {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<bool> refunded;
};
