/*
 * Supplies a placeholder window manager whose calls fail through their futures, so callers handle
 * a missing window like any other asynchronous error.
 */
#include "core/providers/window_manager_provider.h"

#include "core/errors/app_exception.h"

namespace {

// Stands in until the start-up installs the manager of a real window.
class MissingWindowManager : public WindowManager {
public:
    QFuture<void> ensureInitialized() override { return fail(); }
    QFuture<void> setFullScreen(bool) override { return fail(); }

private:
    // The future is already finished when returned; without reportFinished() a caller waiting for
    // completion would never hear back.
    static QFuture<void> fail() {
        QFutureInterface<void> promise;
        promise.reportStarted();
        promise.reportException(
            std::make_exception_ptr(StateError(QStringLiteral("No window manager is installed"))));
        promise.reportFinished();
        return promise.future();
    }
};

}  // namespace

const Provider<std::shared_ptr<WindowManager>> windowManagerProvider(
    QStringLiteral("windowManagerProvider"), [](Ref&) -> std::shared_ptr<WindowManager> {
        return std::make_shared<MissingWindowManager>();
    });
