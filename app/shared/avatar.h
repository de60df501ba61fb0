#pragma once

#include <QString>
#include <QWidget>

#include "ui/theme/app_theme.h"

class QPainter;

// A member's initials in a filled circle of the theme's primary container colour.
class Avatar : public QWidget {
public:
    Avatar(const AppTheme& theme, QString initials, int size, QWidget* parent = nullptr);

    const QString& initials() const { return initials_; }
    void setInitials(const QString& initials);

    // Draws the same circle into `circle`, for views that paint their rows themselves.
    static void paint(QPainter& painter, const QRectF& circle, const QString& initials,
                      const AppTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    QString initials_;
};
