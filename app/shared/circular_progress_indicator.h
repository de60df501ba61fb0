#pragma once

#include <QWidget>

#include "ui/theme/app_color_scheme.h"

class QVariantAnimation;

// An indeterminate circular progress ring in the scheme's primary colour (or a given colour).
class CircularProgressIndicator : public QWidget {
    Q_OBJECT

public:
    CircularProgressIndicator(const AppColorScheme& colors, int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* spin_;
    QColor primary_;
    QColor color_;
    qreal angle_ = 0;
};

// A page with a 36 px ring at its centre, for a screen's body while its content loads.
QWidget* makeLoadingPage(const AppColorScheme& colors, QWidget* parent);
