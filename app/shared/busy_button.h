#pragma once

#include <QIcon>
#include <QPushButton>

#include "ui/theme/app_color_scheme.h"

class CircularProgressIndicator;

// A push button that shows a progress ring in place of its icon while it is busy, beside the
// busy text (or alone, centred, when there is none). It can also carry an icon after its text
// instead of before it, painted by the button itself. Texts are shown as written ("&" is not
// a shortcut mark).
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const AppColorScheme& colors, QWidget* parent = nullptr,
                        int spinnerSize = 18);

    // The text and icon while idle.
    void setIdle(const QString& text, const QIcon& icon = QIcon());
    // Busy shows the ring and `busyText`; not busy shows the idle look. Whether the button
    // takes clicks meanwhile is the caller's (setEnabled).
    void setBusy(bool busy, const QString& busyText = QString());
    bool isBusy() const { return busy_; }
    // Drawn beside the end of the text in the reading direction while idle; none hides it.
    // The button is wider by the icon's room, and its text and the icon are centred together.
    void setTrailingIcon(const QIcon& icon);
    const QIcon& trailingIcon() const { return trailingIcon_; }
    // Where the trailing icon is painted; none while busy or without one.
    QRect trailingIconRect() const;
    // Made on first use: most buttons are never busy.
    CircularProgressIndicator* spinner() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Enter and Return press a focused button as Space does, also outside a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showState();
    void positionChildren();
    // The room kept at the end for the trailing icon; none without one.
    int trailingRoom() const;
    int shownTextWidth() const;
    QSize idleSize() const;

    AppColorScheme colors_;
    int spinnerSize_;
    mutable CircularProgressIndicator* spinner_ = nullptr;
    QString idleText_;
    QIcon idleIcon_;
    QString busyText_;
    QIcon trailingIcon_;
    bool busy_ = false;
    // The focus left because the button was disabled (while its work runs): it is held by the
    // button's parent meanwhile, on the same page, and comes back when the button is enabled.
    bool focusHeldByParent_ = false;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredWidth_ = 0;
};
