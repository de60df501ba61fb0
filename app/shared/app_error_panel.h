#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class AppIconWidget;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct AppTheme;

// A full error panel shown in place of content that failed to load: centred, at most 400 px
// wide, the message and, only when an action is given, a retry button, and a second way on
// when one is added. Fixed once built. A file path in the message (shownFilePath) is shown on
// a line of its own, so that it reads whole from left to right in a sentence of either
// direction. Its buttons take Enter and Return as their click when focused, as they take
// Space.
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
    // Drawn as a notice rather than an error: an information mark in `color`.
    void showAsNotice(const QColor& color);
    // The page's default way on: the button takes the focus as the panel comes up while
    // nothing else of its window has it, so Enter presses it. Only for a way on that a stray
    // Enter may take (Retry), never for one that changes what the shop works on.
    void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addButton(const QString& label, std::function<void()> action);

    QString message_;
    QFrame* box_ = nullptr;
    AppIconWidget* icon_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* wayOn_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
};
