#include "features/categories/presentation/category_icon_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/category_icon.h"
#include "shared/ui_support.h"

const QStringList& categoryIconKeys() {
    static const QStringList keys{
        QStringLiteral("restaurant"), QStringLiteral("dinner"),    QStringLiteral("lunch"),
        QStringLiteral("fast_food"),  QStringLiteral("drinks"),    QStringLiteral("coffee"),
        QStringLiteral("bakery"),     QStringLiteral("dessert"),   QStringLiteral("cake"),
        QStringLiteral("noodles"),    QStringLiteral("breakfast"), QStringLiteral("seafood")};
    return keys;
}

CategoryIconPicker::CategoryIconPicker(const AppTheme& theme, const QString& selectedKey,
                                       std::function<void(const QString&)> onChanged,
                                       const QString& label, QWidget* parent)
    : QWidget(parent), theme_(theme), selected_(selectedKey), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("categoryIconPicker"));
    const AppTextTheme& text = theme_.textTheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makeLabel(theme, label, text.labelLarge, this));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QStringList& keys = categoryIconKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        auto* tile = new QToolButton(this);
        tile->setObjectName(QStringLiteral("categoryIconTile"));
        tile->setProperty("iconKey", key);
        tile->setCheckable(true);
        tile->setFixedSize(48, 48);
        tile->setIconSize(QSize(24, 24));
        QString spoken = key;
        spoken.replace(QLatin1Char('_'), QLatin1Char(' '));
        tile->setAccessibleName(spoken);
        tile->setToolTip(spoken);
        connect(tile, &QToolButton::clicked, this, [this, key] {
            restyle();  // the owner decides the selection
            if (onChanged_) onChanged_(key);
        });
        grid->addWidget(tile, i / 6, i % 6);
        tiles_ << tile;
    }
    column->addLayout(grid);
    restyle();
}

void CategoryIconPicker::setSelectedKey(const QString& key) {
    selected_ = key;
    restyle();
}

QToolButton* CategoryIconPicker::tile(const QString& key) const {
    for (QToolButton* t : tiles_) {
        if (t->property("iconKey").toString() == key) return t;
    }
    return nullptr;
}

void CategoryIconPicker::restyle() {
    const AppColorScheme& c = theme_.colorScheme;
    for (QToolButton* tile : tiles_) {
        const QString key = tile->property("iconKey").toString();
        const bool on = key == selected_;
        tile->setChecked(on);
        const QColor fg = on ? c.onPrimaryContainer : c.onSurfaceVariant;
        tile->setIcon(appIcon(categoryAppIcon(key), fg, 24));
        tile->setStyleSheet(
            on ? QStringLiteral("QToolButton { background: %1; border: 2px solid %2; "
                                "border-radius: 12px; }")
                     .arg(c.primaryContainer.name(), c.primary.name())
               : QStringLiteral("QToolButton { background: %1; border: 1px solid %2; "
                                "border-radius: 12px; }")
                     .arg(c.surfaceContainerHighest.name(), c.outlineVariant.name()));
    }
}
