#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class AppIconWidget;
struct AppTheme;

// An error line inside a form or card: the error icon at the top of the start side, then the
// wrapped message in the error colour. Fixed once built.
class AppInlineErrorText : public QWidget {
    Q_OBJECT

public:
    AppInlineErrorText(const AppTheme& theme, const QString& message, QWidget* parent = nullptr);

    QString message() const { return message_; }
    AppIconWidget* icon() const { return icon_; }
    QLabel* label() const { return label_; }

private:
    QString message_;
    AppIconWidget* icon_;
    QLabel* label_;
};
