#pragma once

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "core/async/task.h"
#include "core/diagnostics/crash_logger.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/services/sale_completion_service.h"
#include "shared/screen_awaits.h"

// One run of a register road (a sale, an order for the kitchen). Its steps are the road's
// `run` coroutine, whose frame holds the road; the promise finishes when the frame ends, whatever
// way the road ends (its last step, a failure, or its register view closed under a wait).
// A step for the register waits with `onView(f)`: when the view goes first the frame ends
// there quietly and no step resumes into a closed register.
template <class Road>
class RegisterRoad {
public:
    RegisterRoad(QWidget* view, ProviderContainer& container, BusinessEntity business)
        : view_(view), container_(container), business_(std::move(business)) {
        promise_.start();
    }
    ~RegisterRoad() { promise_.finish(); }
    RegisterRoad(const RegisterRoad&) = delete;
    RegisterRoad& operator=(const RegisterRoad&) = delete;

    QFuture<void> future() { return promise_.future(); }

protected:
    bool onScreen() const { return !view_.isNull(); }

    template <class T>
    auto onView(QFuture<T> future) const {
        return awaitOnScreen(std::move(future), view_.data());
    }

    // The notice for a cart line that the stock no longer covers.
    void showStockShortage(const StockShortage& gap) const;

    QPointer<QWidget> view_;
    ProviderContainer& container_;
    BusinessEntity business_;

private:
    QPromise<void> promise_;
};

// Starts a road and hands back its future. `start()` reads providers only and answers whether
// there is anything to do; a failure of it is logged under `startFailure` and ends the road
// quietly. `run(road)` then takes the road into its frame.
template <class Road>
QFuture<void> startRegisterRoad(std::shared_ptr<Road> road, const QString& startFailure) {
    QFuture<void> future = road->future();
    try {
        if (!road->start()) return future;
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(), startFailure);
        return future;
    }
    Road* steps = road.get();
    steps->run(std::move(road));
    return future;
}

void showRegisterStockShortage(QWidget* view, ProviderContainer& container,
                               const StockShortage& gap);

template <class Road>
void RegisterRoad<Road>::showStockShortage(const StockShortage& gap) const {
    if (onScreen()) showRegisterStockShortage(view_, container_, gap);
}
