#pragma once

#include <QLineEdit>

#include "ui/theme/app_color_scheme.h"

class QAction;

// A PIN entry: digits only, at most 8, hidden behind "•" until its eye button shows it.
// Anything else typed or pasted is dropped rather than refusing the whole input, so a
// pasted "12-34" reads 1234.
class PinField : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 8;

    explicit PinField(const AppColorScheme& colors, QWidget* parent = nullptr);

    bool isShown() const { return shown_; }
    void setShown(bool shown);
    QAction* eyeAction() const { return eye_; }

    // The digits of `text`, the first eight of them.
    static QString digitsOnly(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void filter();
    void refreshEye();

    QAction* eye_;
    QColor iconColor_;
    bool shown_ = false;
    bool filtering_ = false;
};
