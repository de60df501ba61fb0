#pragma once

#include <QString>
#include <optional>

#include "core/providers/user_data_generation_provider.h"
#include "core/state/notifier_provider.h"

// The business chosen by the user (PIN login, the dashboard's switcher, onboarding, the
// add-business screen; the device wipe clears it). Starts as none on every run; nothing
// saves or restores it. Any text is taken, whether or not a business has that id. App-wide
// session state, so the session and the business feature both reach it from here.
class SelectedBusinessId : public Notifier<std::optional<QString>> {
public:
    // Starts afresh (none) when the device wipe renews the user data.
    std::optional<QString> build(Ref& ref) override {
        ref.watch(userDataGenerationProvider);
        return std::nullopt;
    }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};

using SelectedBusinessIdProvider = NotifierProvider<SelectedBusinessId>;

extern const SelectedBusinessIdProvider selectedBusinessIdProvider;
