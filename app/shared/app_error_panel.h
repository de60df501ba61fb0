#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct AppTheme;

// A full error panel shown in place of content that failed to load: centred, at most 400 px
// wide, the message and, only when an action is given, a retry button, and a second way on
// when one is added. Fixed once built.
class AppErrorPanel : public QWidget {
    Q_OBJECT

public:
    AppErrorPanel(const AppTheme& theme, const QString& message, std::function<void()> onRetry = {},
                  const QString& retryLabel = QStringLiteral("Retry"), QWidget* parent = nullptr);

    QString message() const { return message_; }
    // Null when the panel was built without an action.
    QPushButton* retryButton() const { return retry_; }

    // A second way on below the retry button (say, leaving a file aside and starting anew).
    QPushButton* addWayOn(const QString& label, std::function<void()> action);
    // Null until addWayOn().
    QPushButton* wayOnButton() const { return wayOn_; }

private:
    QPushButton* addButton(const QString& label, std::function<void()> action);

    QString message_;
    QFrame* box_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* wayOn_ = nullptr;
};
