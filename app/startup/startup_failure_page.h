#pragma once

#include <QWidget>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;

// Shown in place of the root view when the start-up failed before it could be mounted: the
// error's text, in the device's language (an unreadable preferences file is named), which is
// also in the crash log, and with `retry` a Try again button that runs it.
class StartupFailurePage : public QWidget {
public:
    explicit StartupFailurePage(std::exception_ptr error, std::function<void()> retry = {},
                                QWidget* parent = nullptr);

    QString text() const;
    Qt::TextFormat textFormat() const;
    // Null without a retry.
    QPushButton* retryButton() const { return retry_; }

private:
    QLabel* label_;
    QPushButton* retry_ = nullptr;
};
