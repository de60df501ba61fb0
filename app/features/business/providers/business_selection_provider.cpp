#include "features/business/providers/business_selection_provider.h"

#include "features/business/providers/business_repository_provider.h"

namespace {

using BusinessList = std::vector<BusinessEntity>;

// The list a current business may come from: the data, or the last list while reloading
// after an invalidation; none while loading without one and after a failure.
const BusinessList* knownBusinesses(const AsyncValue<BusinessList>& state) {
    if (state.isLoading()) return state.valueOrNull();
    if (state.hasError()) return nullptr;
    return state.valueOrNull();
}

Stream<BusinessList> watchBusinesses(Ref& ref) {
    return ref.watch(businessRepositoryProvider)->watchAll();
}

// Drops the previous list when the repository is not the one it came from, so a new
// database shows loading rather than the businesses of the old one.
class BusinessesElement : public StreamProvider<BusinessList>::Element {
public:
    using StreamProvider<BusinessList>::Element::Element;

protected:
    AsyncValue<BusinessList> compute(Ref& ref) override {
        const std::shared_ptr<BusinessRepository> repository =
            ref.watch(businessRepositoryProvider);
        const bool sameSource = source_.lock() == repository;
        source_ = repository;
        AsyncValue<BusinessList> next = StreamProvider<BusinessList>::Element::compute(ref);
        if (!sameSource && next.isLoading()) return AsyncValue<BusinessList>::loading();
        return next;
    }

private:
    std::weak_ptr<BusinessRepository> source_;
};

}  // namespace

BusinessesStreamProvider::BusinessesStreamProvider()
    : StreamProvider(QStringLiteral("businessesStreamProvider"), &watchBusinesses,
                     /*autoDispose=*/true) {}

std::shared_ptr<ProviderElementBase> BusinessesStreamProvider::createElement(
    ProviderContainer& c) const {
    return std::make_shared<BusinessesElement>(c, *this, &watchBusinesses);
}

const BusinessesStreamProvider businessesStreamProvider;

const EffectiveBusinessIdProvider effectiveBusinessIdProvider(
    QStringLiteral("effectiveBusinessIdProvider"),
    [](Ref& ref) -> std::optional<QString> {
        const AsyncValue<BusinessList> state = ref.watch(businessesStreamProvider);
        const std::optional<QString> selected = ref.watch(selectedBusinessIdProvider);
        const BusinessList* businesses = knownBusinesses(state);
        if (!businesses || businesses->empty()) return std::nullopt;
        if (selected) {
            for (const BusinessEntity& b : *businesses) {
                if (b.id == *selected) return b.id;
            }
        }
        return businesses->front().id;
    },
    /*autoDispose=*/true);

const EffectiveBusinessProvider effectiveBusinessProvider(
    QStringLiteral("effectiveBusinessProvider"),
    [](Ref& ref) -> std::optional<BusinessEntity> {
        const std::optional<QString> id = ref.watch(effectiveBusinessIdProvider);
        const AsyncValue<BusinessList> state = ref.watch(businessesStreamProvider);
        const BusinessList* businesses = knownBusinesses(state);
        if (!id || !businesses) return std::nullopt;
        for (const BusinessEntity& b : *businesses) {
            if (b.id == *id) return b;
        }
        return std::nullopt;
    },
    /*autoDispose=*/true);
