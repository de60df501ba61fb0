#pragma once

#include <QLabel>
#include <exception>

// Shown in place of the root view when the start-up failed before it could be mounted: the
// error's text, which is also in the crash log.
class StartupFailurePage : public QLabel {
public:
    explicit StartupFailurePage(std::exception_ptr error, QWidget* parent = nullptr);
};
