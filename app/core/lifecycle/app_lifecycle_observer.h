#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The app's lifecycle as the desktop gives it: the window minimised or hidden is "paused",
// the application active again after that is "resumed". Inactive and detached are listed for
// completeness; a desktop window never reports them here.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Watches one top-level window and the application and reports each change of state once:
// a second minimise while paused, or activation while already resumed, says nothing.
class AppLifecycleObserver : public QObject {
public:
    using Listener = std::function<void(AppLifecycleState)>;

    AppLifecycleObserver(QWidget* window, Listener listener, QObject* parent = nullptr);

    AppLifecycleState state() const { return state_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(AppLifecycleState next);

    QPointer<QWidget> window_;
    Listener listener_;
    AppLifecycleState state_ = AppLifecycleState::resumed;
    bool closing_ = false;
};
