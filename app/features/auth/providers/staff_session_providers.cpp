/*
 * Connects the staff screens to the auth session and the effective business. The three providers
 * watch those sources and pass on their values, while signInStaffAgain goes the other way and
 * writes to the session.
 */
#include "features/auth/providers/staff_session_providers.h"

#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"

const Provider<std::optional<StaffEntity>> signedInStaffProvider(
    QStringLiteral("signedInStaffProvider"),
    [](Ref& ref) { return ref.watch(authSessionProvider); }, /*autoDispose=*/true);

const Provider<std::optional<QString>> staffBusinessIdProvider(
    QStringLiteral("staffBusinessIdProvider"),
    [](Ref& ref) { return ref.watch(effectiveBusinessIdProvider); }, /*autoDispose=*/true);

const Provider<std::optional<QString>> staffBusinessNameProvider(
    QStringLiteral("staffBusinessNameProvider"),
    [](Ref& ref) -> std::optional<QString> {
        // Watches the whole business, so a rename reaches the staff screens as well as a switch to
        // another business.
        const std::optional<BusinessEntity> business = ref.watch(effectiveBusinessProvider);
        if (!business) return std::nullopt;
        return business->name;
    },
    /*autoDispose=*/true);

QFuture<void> signInStaffAgain(ProviderContainer& container, const StaffEntity& member) {
    // Goes through the same session that signedInStaffProvider watches.
    return notifierOf(container, authSessionProvider).login(member);
}
