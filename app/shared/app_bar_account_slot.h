#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

// The place in a main screen's app bar for the signed-in member's account menu. The menu
// belongs to the shell, which sits above every screen, so a screen leaves this slot and the
// shell fills it when it shows the screen. Empty, it takes no space.
class AppBarAccountSlot : public QWidget {
    Q_OBJECT

public:
    explicit AppBarAccountSlot(QWidget* parent = nullptr);

    // Shows content in the slot (replacing what was there); the slot owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

private:
    QHBoxLayout* layout_;
    QPointer<QWidget> content_;
};
