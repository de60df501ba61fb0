#pragma once

#include <QSemaphore>

#include "features/products/domain/catalogue_model.h"

// Holds every thread of the catalogue's index pool until released (or destroyed), so that an
// index asked for meanwhile waits: what a screen shows before its index is in can be looked at.
class HeldIndexPool {
public:
    HeldIndexPool() : threads_(CatalogueModel::indexPool().maxThreadCount()) {
        for (int i = 0; i < threads_; ++i) {
            CatalogueModel::indexPool().start([this] { gate_.acquire(); });
        }
    }
    ~HeldIndexPool() {
        release();
        CatalogueModel::indexPool().waitForDone();
    }
    HeldIndexPool(const HeldIndexPool&) = delete;
    HeldIndexPool& operator=(const HeldIndexPool&) = delete;
    void release() {
        if (released_) return;
        released_ = true;
        gate_.release(threads_);
    }

private:
    int threads_;
    QSemaphore gate_;
    bool released_ = false;
};
