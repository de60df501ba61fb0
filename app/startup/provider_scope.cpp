/*
 * Ties a provider container's life to a widget and lets widgets further down find it by walking up
 * their parents.
 */
#include "provider_scope.h"

#include <QResizeEvent>

ProviderScope::ProviderScope(std::vector<ProviderOverride> overrides, QWidget* parent)
    : QWidget(parent), container_(std::make_unique<ProviderContainer>(std::move(overrides))) {}

ProviderScope::~ProviderScope() {
    // container_ is destroyed before the QWidget base deletes its children, so the child has to go
    // here, while its providers still exist.
    delete child_;
    child_ = nullptr;
}

void ProviderScope::setChild(QWidget* child) {
    // Setting the same child again must not delete it.
    if (child == child_) return;
    delete child_;
    child_ = child;
    if (child_ == nullptr) return;
    child_->setParent(this);
    child_->setGeometry(rect());
    child_->show();
}

ProviderContainer* ProviderScope::containerOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* scope = dynamic_cast<const ProviderScope*>(w)) {
            return scope->container_.get();
        }
    }
    return nullptr;
}

void ProviderScope::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_ != nullptr) child_->setGeometry(rect());
}
