#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "shared/app_snack_kind.h"

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class AppIconWidget;

// The visible notice: the kind's colours, the icon at the top of the start side, the wrapped
// message.
class AppSnackNotice : public QWidget {
    Q_OBJECT

public:
    AppSnackNotice(const QString& message, const AppSnackLook& look, const AppTheme& theme,
                   QWidget* parent);

    QString message() const { return message_; }
    QColor background() const { return background_; }
    QColor foreground() const { return foreground_; }
    AppIconWidget* icon() const { return icon_; }
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    QColor background_;
    QColor foreground_;
    int radius_;
    AppIconWidget* icon_;
    QLabel* label_;
};

// One overlay entry: a layer over the whole window that lets every click through and shows its
// notice at the bottom centre, above a system keyboard when one covers the window.
class AppSnackOverlayEntry : public QWidget {
    Q_OBJECT

public:
    AppSnackOverlayEntry(QWidget* window, const QString& message, AppSnackKind kind,
                         const AppTheme& theme);

    AppSnackNotice* notice() const { return notice_; }
    // Where the notice rests once it has slid in.
    QRect restingGeometry() const;
    // The visible, enabled buttons of the window the notice must not hide.
    QList<QRect> actionsToKeepClear() const;

    // The notice's resting place in a window of `window` size with `bottomInset` px covered at the
    // bottom: at most 640 wide, 16 px clear of the left, top and right edges and 16 px above the
    // inset, its height following its width. It covers none of `actions` (the buttons of the
    // window, in its coordinates): it rises above those it would cover, to the top of the window
    // if need be; where no place is clear it stays at the bottom.
    static QRect noticeGeometry(QSize window, int bottomInset,
                                const std::function<int(int)>& heightForWidth,
                                const QList<QRect>& actions = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void setEntrance(qreal progress);

    QPointer<QWidget> window_;
    AppSnackNotice* notice_;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    qreal entrance_ = 0;
    int elevation_;
    QColor shadow_;
};

// The height of the window's bottom covered by a system keyboard, 0 when none shows.
int bottomViewInset(const QWidget* window);
