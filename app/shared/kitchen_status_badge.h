#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <optional>

#include "core/database/kitchen_item_status.h"
#include "shared/app_icon.h"
#include "ui/theme/app_theme.h"

class QPainter;

// How a kitchen status shows: the catalogue label, the colour and the icon.
struct KitchenStatusLook {
    KitchenItemStatus status;
    QString label;
    QColor color;
    AppIcon icon;
};
KitchenStatusLook kitchenStatusLook(KitchenItemStatus status, const AppColorScheme& colors,
                                    const QObject* textContext);

// The badge's pill in `rect`: `color` at 12 % inside, at 35 % for its border.
void paintKitchenStatusPill(QPainter* painter, const QRectF& rect, const QColor& color);

// The coloured status chip of a kitchen item: a pill filled with the status colour at 12 %
// and bordered with it at 35 %, the label in small bold type; the full form puts the icon
// before the label, the compact one shows the label alone.
class KitchenStatusBadge : public QFrame {
    Q_OBJECT

public:
    KitchenStatusBadge(const AppTheme& theme, KitchenItemStatus status, bool compact = false,
                       QWidget* parent = nullptr);

    void setStatus(KitchenItemStatus status);
    void setCompact(bool compact);
    const KitchenStatusLook& look() const { return look_; }
    QString labelText() const;
    bool isCompact() const { return compact_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The pill, icon and label are painted: child widgets and a style sheet of their own on
    // each of a queue's badges would cost more than the rest of the row.
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppTheme theme_;
    KitchenItemStatus status_;
    bool compact_;
    KitchenStatusLook look_;
};
