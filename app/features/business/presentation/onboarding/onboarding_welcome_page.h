#pragma once

#include <QScrollArea>
#include <functional>

#include "features/business/presentation/onboarding/onboarding_kit.h"

struct AppConfig;
struct AppTheme;

namespace onboarding {

class RestoreEntries;

// The wizard's first page: the welcome, what the app does, and (in the wide layout) the ways
// to restore a business that exists already.
class WelcomePage : public QScrollArea {
public:
    WelcomePage(const AppTheme& theme, const AppConfig& config, Translations& tr,
                std::function<void()> join, std::function<void()> recover,
                QWidget* parent = nullptr);

    RestoreEntries* restoreEntries() const { return restoreEntries_; }

private:
    RestoreEntries* restoreEntries_ = nullptr;
};

}  // namespace onboarding
