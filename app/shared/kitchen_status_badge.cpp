#include "shared/kitchen_status_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <iterator>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/ui_support.h"

namespace {
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kGreen(0x2E, 0x7D, 0x32);

}  // namespace

KitchenStatusLook kitchenStatusLook(KitchenItemStatus status, const AppColorScheme& colors,
                                    const QObject* textContext) {
    const AppLocalizations& t = textsFor(textContext);
    struct Look {
        KitchenItemStatus status;
        QString (AppLocalizations::*label)() const;
        QColor color;
        AppIcon icon;
    };
    // In rank order.
    const Look looks[] = {
        {KitchenItemStatus::newItem, &AppLocalizations::kitchenStatusNew, colors.primary,
         AppIcon::newReleases},
        {KitchenItemStatus::preparing, &AppLocalizations::kitchenStatusPreparing, kOrange,
         AppIcon::soupKitchen},
        {KitchenItemStatus::ready, &AppLocalizations::kitchenStatusReady, kGreen,
         AppIcon::notificationsActive},
        {KitchenItemStatus::completed, &AppLocalizations::kitchenStatusCompleted, colors.outline,
         AppIcon::checkCircle},
    };
    const Look* look = &looks[std::size(looks) - 1];
    for (const Look& candidate : looks) {
        if (candidate.status == status) look = &candidate;
    }
    return {look->status, (t.*(look->label))(), look->color, look->icon};
}

KitchenStatusBadge::KitchenStatusBadge(const AppTheme& theme, KitchenItemStatus status,
                                       bool compact, QWidget* parent)
    : QFrame(parent), theme_(theme), status_(status), compact_(compact) {
    setObjectName(QStringLiteral("kitchenStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(5);
    icon_ = new AppIconWidget(AppIcon::checkCircle, 14, this);
    row->addWidget(icon_);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("kitchenStatusBadgeLabel"));
    row->addWidget(label_);
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void KitchenStatusBadge::setStatus(KitchenItemStatus status) {
    status_ = status;
    refresh();
}

void KitchenStatusBadge::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

QString KitchenStatusBadge::labelText() const { return label_->text(); }

void KitchenStatusBadge::refresh() {
    look_ = kitchenStatusLook(status_, theme_.colorScheme, this);
    label_->setText(look_.label);
    label_->setFont(fontOf(theme_.textTheme.labelSmall, true));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, look_.color);
    label_->setPalette(palette);
    icon_->setIcon(look_.icon);
    icon_->setColor(look_.color);
    icon_->setVisible(!compact_);
    if (compact_) {
        layout()->setContentsMargins(7, 3, 7, 3);
    } else {
        layout()->setContentsMargins(9, 5, 9, 5);
    }
    update();
}

void paintKitchenStatusPill(QPainter* painter, const QRectF& rect, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.35);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, 1));
    painter->setBrush(fill);
    const QRectF pill = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    painter->drawRoundedRect(pill, radius, radius);
    painter->restore();
}

void KitchenStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintKitchenStatusPill(&painter, QRectF(rect()), look_.color);
}
