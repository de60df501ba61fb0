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
    // The visible, enabled buttons of the window, each where it shows unclipped.
    QList<QRect> actionsToKeepClear() const;
    // The page's own messages on show (error panels, inline errors, banners).
    QList<QRect> messagesToKeepClear() const;

    // The notice's resting place in a window of `window` size with `bottomInset` px covered at the
    // bottom: at most 640 wide, centred, 16 px clear of the left, top and right edges and 16 px
    // above the inset, its height following its width. When it would cover a bottom action bar
    // there (buttons of `actions` standing on the window's bottom edge across the notice's
    // width) it rises above that bar, by the bar's height only, and only when the place above
    // covers no other button and none of `messages`; it never climbs over a page's content.
    // Rectangles are in the window's coordinates.
    static QRect noticeGeometry(QSize window, int bottomInset,
                                const std::function<int(int)>& heightForWidth,
                                const QList<QRect>& actions = {},
                                const QList<QRect>& messages = {});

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

// Marks `widget` as one of its page's own messages (an error panel, an inline error, a status
// banner): a notice does not rise over it.
void markAsPageMessage(QWidget* widget);
