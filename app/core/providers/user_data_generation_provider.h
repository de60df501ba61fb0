#pragma once

#include "core/state/notifier_provider.h"

// The generation of the user's data on this device. The device wipe renews it, so session
// state kept elsewhere (the selected business, ...) that watches it starts afresh without the
// wipe having to know each piece. Its number means nothing beyond changing.
class UserDataGeneration : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void renew() { setState(state() + 1); }
};

extern const NotifierProvider<UserDataGeneration> userDataGenerationProvider;
