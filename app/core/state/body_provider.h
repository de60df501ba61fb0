#pragma once

#include <memory>

#include "core/state/provider_container.h"

// What every provider kind shares: it keeps its body (a build function, or the factory
// of its notifier), makes its element from that body, and can take another body in one
// container (an override). Self names the provider kind, whose Element takes
// (container, provider, body).
template <class Self, class BuildT>
class BodyProvider : public ProviderBase {
public:
    using Build = BuildT;

    BodyProvider(QString name, Build build, bool autoDispose)
        : ProviderBase(std::move(name), autoDispose), build_(std::move(build)) {}

    std::shared_ptr<ProviderElementBase> createElement(ProviderContainer& c) const override {
        return makeElement(c, build_);
    }
    ProviderOverride overrideWith(Build build) const {
        return {this, [this, build](ProviderContainer& c) { return makeElement(c, build); }};
    }
    // A family member's body: the family's body with the member's key as last argument.
    template <class FamilyBuild>
    static Build bindKey(FamilyBuild build, QString key) {
        return [build = std::move(build), key = std::move(key)](auto&... args) {
            return build(args..., key);
        };
    }

private:
    std::shared_ptr<ProviderElementBase> makeElement(ProviderContainer& c, Build build) const {
        return std::make_shared<typename Self::Element>(c, *this, std::move(build));
    }

    Build build_;
};
