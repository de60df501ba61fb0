#pragma once

#include <QString>
#include <map>
#include <memory>

// One provider per text key, made on first use and kept for the life of the family.
// The body receives the key; each member is named "<family>(<key>)".
//
//   const ProviderFamily<FutureProvider<int>> stockOfProvider("stockOfProvider",
//       [](Ref& ref, const QString& productId) { ... });
//   container.read(stockOfProvider(productId));
template <class P>
class ProviderFamily {
public:
    using FamilyBuild = typename P::FamilyBuild;

    ProviderFamily(QString name, FamilyBuild build, bool autoDispose = false)
        : name_(std::move(name)), build_(std::move(build)), autoDispose_(autoDispose) {}

    const P& operator()(const QString& key) const {
        auto& slot = members_[key];
        if (!slot) {
            slot = std::make_unique<P>(name_ + QLatin1Char('(') + key + QLatin1Char(')'),
                                       P::bindKey(build_, key), autoDispose_);
        }
        return *slot;
    }
    const QString& name() const { return name_; }

private:
    QString name_;
    FamilyBuild build_;
    bool autoDispose_;
    mutable std::map<QString, std::unique_ptr<P>> members_;
};
