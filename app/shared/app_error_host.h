#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class AppErrorPanel;
struct AppTheme;

// The page of a screen's body that says why its content could not load. Each showError puts
// a new panel in place of the one before. The old panel is only hidden and deleted later: a
// retry click can lead straight back here, from inside that panel's own button.
class AppErrorHost : public QWidget {
    Q_OBJECT

public:
    explicit AppErrorHost(QWidget* parent = nullptr);

    AppErrorPanel* showError(const AppTheme& theme, const QString& message,
                             std::function<void()> onRetry, const QString& panelName);
    // The panel shown now; null before the first error.
    AppErrorPanel* panel() const { return panel_; }

private:
    AppErrorPanel* panel_ = nullptr;
};
