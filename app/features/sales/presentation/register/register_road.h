#pragma once

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/diagnostics/crash_logger.h"
#include "core/state/provider_container.h"
#include "core/utils/when_finished.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/services/sale_completion_service.h"

// One run of a register road (a sale, an order for the kitchen). Its steps hold it through a
// shared pointer; the promise finishes when the last step lets go, whatever way the road ends.
// A step's failure goes to the road's own `fail(std::exception_ptr)`; a road that must keep it
// private names this base a friend.
template <class Road>
class RegisterRoad : public std::enable_shared_from_this<Road> {
public:
    RegisterRoad(QWidget* view, ProviderContainer& container, BusinessEntity business)
        : view_(view), container_(container), business_(std::move(business)) {
        promise_.start();
    }
    ~RegisterRoad() { promise_.finish(); }

    QFuture<void> future() { return promise_.future(); }

protected:
    bool onScreen() const { return !view_.isNull(); }

    template <class T, class F>
    void then(QFuture<T> future, F step) {
        auto self = this->shared_from_this();
        whenFinished(future, container_.context(), [self, step](QFuture<T> done) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    done.waitForFinished();
                    step();
                } else {
                    step(done.result());
                }
            } catch (...) {
                self->fail(std::current_exception());
            }
        });
    }

    // The notice for a cart line that the stock no longer covers.
    void showStockShortage(const StockShortage& gap) const;

    QPointer<QWidget> view_;
    ProviderContainer& container_;
    BusinessEntity business_;

private:
    QPromise<void> promise_;
};

// Starts a road and hands back its future; a failure of `start()` itself (it reads providers
// only) is logged under `startFailure` and ends the road quietly.
template <class Road>
QFuture<void> startRegisterRoad(std::shared_ptr<Road> road, const QString& startFailure) {
    QFuture<void> future = road->future();
    try {
        road->start();
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(), startFailure);
    }
    return future;
}

void showRegisterStockShortage(QWidget* view, ProviderContainer& container,
                               const StockShortage& gap);

template <class Road>
void RegisterRoad<Road>::showStockShortage(const StockShortage& gap) const {
    if (onScreen()) showRegisterStockShortage(view_, container_, gap);
}
