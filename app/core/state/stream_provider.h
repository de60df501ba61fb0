#pragma once

#include <memory>

#include "core/state/async_value.h"
#include "core/state/body_provider.h"
#include "core/state/provider_container.h"
#include "core/state/stream.h"

// A provider over a Stream (a watched query, mostly); its value is AsyncValue<T> with the
// latest item, loading until the first one. The subscription ends with the state.
//
//   const StreamProvider<int> liveCountProvider("liveCountProvider", [](Ref& ref) {
//       return ref.watch(databaseProvider)->watch({"products"}, countProducts);
//   }, /*autoDispose=*/true);
template <class T>
class StreamProvider : public BodyProvider<StreamProvider<T>, std::function<Stream<T>(Ref&)>> {
public:
    using Value = AsyncValue<T>;
    using Build = std::function<Stream<T>(Ref&)>;
    using FamilyBuild = std::function<Stream<T>(Ref&, const QString&)>;

    class Element : public ValueElement<AsyncValue<T>> {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Build build)
            : ValueElement<AsyncValue<T>>(c, p), build_(std::move(build)) {}

    protected:
        AsyncValue<T> compute(Ref& ref) override {
            const AsyncValue<T> previous =
                this->previousValue() ? *this->previousValue() : AsyncValue<T>::loading();
            // An item delivered while listen() runs is this build's result; later ones
            // replace the state. The callbacks outlive this frame, hence the shared target.
            std::optional<AsyncValue<T>> early;
            auto target = std::make_shared<std::function<void(AsyncValue<T>)>>(
                [&early](AsyncValue<T> next) { early = std::move(next); });
            auto subscription = std::make_shared<StreamSubscription>();
            try {
                *subscription = build_(ref).listen(
                    [target](const T& v) { (*target)(AsyncValue<T>::data(v)); },
                    [target](std::exception_ptr e) { (*target)(AsyncValue<T>::error(e)); });
            } catch (...) {
                *target = [](AsyncValue<T>) {};
                return AsyncValue<T>::error(std::current_exception()).withPrevious(previous);
            }
            *target = [this](AsyncValue<T> next) {
                const AsyncValue<T> before = *this->previousValue();
                this->setValue(next.withPrevious(before));
            };
            ref.onDispose([subscription, target] {
                *target = [](AsyncValue<T>) {};
                subscription->cancel();
            });
            if (early) return early->withPrevious(previous);
            return AsyncValue<T>::loading().withPrevious(previous);
        }

    private:
        Build build_;
    };

    StreamProvider(QString name, Build build, bool autoDispose = false)
        : BodyProvider<StreamProvider, Build>(std::move(name), std::move(build), autoDispose) {}
};
