#pragma once

#include "core/state/provider_container.h"

// A plain provider: its body computes a value once; it is computed again only when
// something it watches changes or it is invalidated.
//
//   const Provider<std::shared_ptr<AppDatabase>> databaseProvider("databaseProvider",
//       [](Ref& ref) { ... ref.onDispose([db] { db->close(); }); return db; });
template <class T>
class Provider : public ProviderBase {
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
        : ProviderBase(std::move(name), autoDispose), build_(std::move(build)) {}

    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& c) const override {
        return std::make_shared<Element>(c, *this, build_);
    }
    ProviderOverride overrideWith(Build build) const {
        return {this, [this, build](ProviderContainer& c) {
                    return std::static_pointer_cast<ProviderElementBase>(
                        std::make_shared<Element>(c, *this, build));
                }};
    }
    ProviderOverride overrideWithValue(T value) const {
        return overrideWith([value](Ref&) { return value; });
    }
    static Build bindKey(FamilyBuild build, QString key) {
        return
            [build = std::move(build), key = std::move(key)](Ref& ref) { return build(ref, key); };
    }

private:
    Build build_;
};
