#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/state/provider_container.h"

// Mounts a provider container over a view: the container lives as long as this widget, and
// every widget below finds it with ProviderScope::containerOf.
class ProviderScope : public QWidget {
public:
    explicit ProviderScope(std::vector<ProviderOverride> overrides = {}, QWidget* parent = nullptr);
    // The child goes first, so no widget outlives the state it reads.
    ~ProviderScope() override;

    ProviderContainer& container() { return *container_; }
    // Makes child the scope's one view, filling it.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    // The container of the nearest scope at or above widget; null outside any scope.
    static ProviderContainer* containerOf(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<ProviderContainer> container_;
    QWidget* child_ = nullptr;
};
