#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>
#include <optional>

// Sets TZ for the test's lifetime and puts back what was there. A null zone unsets TZ.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (qEnvironmentVariableIsSet("TZ")) before_ = qgetenv("TZ");
        if (zone) {
            qputenv("TZ", zone);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ~ZoneScope() {
        if (before_) {
            qputenv("TZ", *before_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<QByteArray> before_;
};
