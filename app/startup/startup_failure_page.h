#pragma once

#include <QList>
#include <QLocale>
#include <QWidget>
#include <exception>
#include <functional>

class AppErrorPanel;
class QPushButton;

// Shown in place of the root view when the start-up failed before it could be mounted: the
// error's text in the device's language (an unreadable preferences file is named), which is
// also in the crash log, and with `retry` a Try again button that runs it. It is drawn in the
// app's light theme, the one the app starts in while no preference says otherwise (the
// preferences may be what failed).
class StartupFailurePage : public QWidget {
public:
    // `languages`: the device's preferred languages; none: the operating system's.
    explicit StartupFailurePage(std::exception_ptr error, std::function<void()> retry = {},
                                QWidget* parent = nullptr, QList<QLocale> languages = {});

    // The message as shown.
    QString text() const;
    Qt::TextFormat textFormat() const;
    // Null without a retry.
    QPushButton* retryButton() const;

private:
    AppErrorPanel* panel_;
    QString text_;
};
