#pragma once

#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress ring in the primary colour (or a given colour).
class CircularProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit CircularProgressIndicator(int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* spin_;
    QColor color_;
    qreal angle_ = 0;
};
