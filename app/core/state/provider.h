#pragma once

#include "core/state/body_provider.h"
#include "core/state/provider_container.h"

// A plain provider: its body computes a value once; it is computed again only when
// something it watches changes or it is invalidated.
//
//   const Provider<std::shared_ptr<AppDatabase>> databaseProvider("databaseProvider",
//       [](Ref& ref) { ... ref.onDispose([db] { db->close(); }); return db; });
template <class T>
class Provider : public BodyProvider<Provider<T>, std::function<T(Ref&)>> {
public:
    using Value = T;
    using Build = std::function<T(Ref&)>;
    using FamilyBuild = std::function<T(Ref&, const QString&)>;

    class Element : public ValueElement<T> {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Build build)
            : ValueElement<T>(c, p), build_(std::move(build)) {}

    protected:
        T compute(Ref& ref) override { return build_(ref); }

    private:
        Build build_;
    };

    Provider(QString name, Build build, bool autoDispose = false)
        : BodyProvider<Provider, Build>(std::move(name), std::move(build), autoDispose) {}

    ProviderOverride overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return value; });
    }
};
