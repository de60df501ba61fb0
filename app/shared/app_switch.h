#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch: a rounded track with a round knob that slides to the end side when on
// (mirrored right to left). It paints itself from the active theme, so no style sheet can
// turn it back into a check box; for assistive technology it is a checkable button.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 52;
    static constexpr int kTrackHeight = 32;
    static constexpr int kSlideMilliseconds = 150;

    explicit AppSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slideTo(bool on);

    QVariantAnimation* slide_;
    qreal position_ = 0;  // 0 off, 1 on
};
