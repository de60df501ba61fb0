#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
struct AppTheme;

// A full error panel shown in place of content that failed to load: centred, at most 400 px
// wide, the message and, only when an action is given, a retry button. Fixed once built.
class AppErrorPanel : public QWidget {
    Q_OBJECT

public:
    AppErrorPanel(const AppTheme& theme, const QString& message, std::function<void()> onRetry = {},
                  const QString& retryLabel = QStringLiteral("Retry"), QWidget* parent = nullptr);

    QString message() const { return message_; }
    // Null when the panel was built without an action.
    QPushButton* retryButton() const { return retry_; }

private:
    QString message_;
    QPushButton* retry_ = nullptr;
};
