#pragma once

#include <QGridLayout>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

// The cards of a short live list: one widget per key, reused across updates (so focus and
// hover survive a refresh), placed in a grid of `columns` in the order given; widgets whose
// key has gone are deleted.
template <class W>
class KeyedWidgetList {
public:
    using Make = std::function<W*(QWidget* parent)>;

    explicit KeyedWidgetList(QGridLayout* grid) : grid_(grid) {}

    // `update(widget, index)` runs for every listed key, new or reused.
    void sync(const std::vector<QString>& keys, int columns, const Make& make,
              const std::function<void(W*, int)>& update) {
        std::map<QString, W*> next;
        for (const auto& [key, widget] : widgets_) grid_->removeWidget(widget);
        for (int i = 0; i < int(keys.size()); ++i) {
            W* widget = nullptr;
            auto found = widgets_.find(keys[i]);
            if (found != widgets_.end()) {
                widget = found->second;
                widgets_.erase(found);
            } else {
                widget = make(grid_->parentWidget());
            }
            update(widget, i);
            grid_->addWidget(widget, i / columns, i % columns);
            widget->show();
            next.emplace(keys[i], widget);
        }
        for (auto& [key, widget] : widgets_) delete widget;
        widgets_ = std::move(next);
        for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    }
    W* widgetFor(const QString& key) const {
        auto found = widgets_.find(key);
        return found == widgets_.end() ? nullptr : found->second;
    }
    int count() const { return int(widgets_.size()); }

private:
    QGridLayout* grid_;
    std::map<QString, W*> widgets_;
};
