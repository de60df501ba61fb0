#pragma once

#include <QAbstractButton>
#include <QColor>

// A button that draws itself and shows the pointer's hover and the press: it repaints when
// the pointer enters or leaves, and stateFill() gives the overlay for the state it is in.
class HoverButton : public QAbstractButton {
public:
    explicit HoverButton(QWidget* parent = nullptr);

    // `tint` at the press opacity while pressed, at the hover opacity under the pointer, and
    // an invalid colour otherwise.
    QColor stateFill(const QColor& tint, qreal hoverOpacity = 0.07,
                     qreal pressOpacity = 0.14) const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
