#include "shared/back_arrow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "shared/app_icon.h"

namespace {

// Lives on the button and draws its arrow again whenever what decides it changes.
class BackArrow : public QObject {
public:
    BackArrow(QAbstractButton* button, int size) : QObject(button), button_(button), size_(size) {
        button->installEventFilter(this);
        draw();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_) {
            switch (event->type()) {
                case QEvent::LayoutDirectionChange:
                case QEvent::PaletteChange:
                case QEvent::ApplicationPaletteChange:
                case QEvent::StyleChange:
                    draw();
                    break;
                default:
                    break;
            }
        }
        return false;
    }

private:
    void draw() {
        const bool rightToLeft = button_->layoutDirection() == Qt::RightToLeft;
        // The app's palette carries the theme's on-surface colour; a style sheet's repolish
        // leaves the button's own palette behind it.
        const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
        if (rightToLeft == rightToLeft_ && color == color_) return;
        rightToLeft_ = rightToLeft;
        color_ = color;
        button_->setIcon(
            appIcon(rightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack, color, size_));
    }

    QAbstractButton* button_;
    int size_;
    bool rightToLeft_ = false;
    QColor color_;
};

}  // namespace

void showBackArrow(QAbstractButton* button, int size) {
    button->setIconSize(QSize(size, size));
    new BackArrow(button, size);
}
