/*
 * Aligns a label to an absolute left or right worked out from its layout direction, and leaves an
 * event filter on the label that works it out again when that direction changes.
 */
#include "shared/line_side.h"

#include <QEvent>
#include <QLabel>

namespace {

class SideKeeper : public QObject {
public:
    SideKeeper(QLabel* label, LineSide side, Qt::Alignment vertical)
        : QObject(label), label_(label), side_(side), vertical_(vertical) {
        label->installEventFilter(this);
        apply();
    }
    void set(LineSide side, Qt::Alignment vertical) {
        side_ = side;
        vertical_ = vertical;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange) apply();
        return false;
    }

private:
    void apply() {
        label_->setAlignment(lineSideAlignment(side_, label_->layoutDirection()) | vertical_);
    }

    QLabel* label_;
    LineSide side_;
    Qt::Alignment vertical_;
};

}  // namespace

Qt::Alignment lineSideAlignment(LineSide side, Qt::LayoutDirection direction) {
    const bool rightToLeft = direction == Qt::RightToLeft;
    // The comparison flips the side when mirrored: end gives right in a left-to-right layout (true
    // != false) and left in a right-to-left one (true != true).
    const bool right = (side == LineSide::end) != rightToLeft;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

void alignToSide(QLabel* label, LineSide side, Qt::Alignment vertical) {
    const Qt::Alignment v = vertical & Qt::AlignVertical_Mask;
    for (QObject* child : label->children()) {
        // An existing keeper is updated, since a second one would answer the same event with a
        // side of its own.
        if (auto* keeper = dynamic_cast<SideKeeper*>(child)) return keeper->set(side, v);
    }
    new SideKeeper(label, side, v);
}
