/*
 * Builds a labelled grid of checkable icon tiles and shows which key its owner has chosen. A click
 * leaves selected_ alone: it restores the old look, then reports the key through onChanged_, and
 * the owner answers with setSelectedKey. That call stores the key and restyles, which sets the
 * tiles' checked state and moves a LookBlend per tile; the blends paint through showTile. tiles_
 * and looks_ are filled side by side, so one index serves both.
 */
#include "features/categories/presentation/category_icon_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/category_icon.h"
#include "shared/ui_motion.h"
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
        // A checkable button flips its own checked state before clicked arrives, so restyle()
        // first puts the tiles back to selected_; a click on the chosen tile would otherwise leave
        // it unchecked. The key is reported even when it is already selected.
        connect(tile, &QToolButton::clicked, this, [this, key] {
            restyle();  // the owner decides the selection
            if (onChanged_) onChanged_(key);
        });
        // Six to a row: dessert, at index 7, lands in row 1, column 1, counted from 0.
        grid->addWidget(tile, i / 6, i % 6);
        tiles_ << tile;
        looks_ << new LookBlend(tile, kSelectionMilliseconds,
                                [this, tile](double selected) { showTile(tile, selected); });
    }
    column->addLayout(grid);
    restyle();
}

void CategoryIconPicker::setSelectedKey(const QString& key) {
    selected_ = key;
    restyle();
}

// Gives null for a key that has no tile, so callers must check before using the result.
QToolButton* CategoryIconPicker::tile(const QString& key) const {
    for (QToolButton* t : tiles_) {
        if (t->property("iconKey").toString() == key) return t;
    }
    return nullptr;
}

// The checked state is set before moveTo because showTile reads isChecked() for the border width.
// setChecked doesn't emit clicked, so restyling never calls onChanged_. A selected key that
// matches no tile leaves them all unselected.
void CategoryIconPicker::restyle() {
    for (int i = 0; i < tiles_.size(); ++i) {
        const bool on = tiles_[i]->property("iconKey").toString() == selected_;
        tiles_[i]->setChecked(on);
        looks_[i]->moveTo(on ? 1 : 0);
    }
}

void CategoryIconPicker::showTile(QToolButton* tile, double selected) {
    const AppColorScheme& c = theme_.colorScheme;
    // The border's width changes at once and only the colours blend; the tile has a fixed
    // size, so the grid does not move.
    const bool on = tile->isChecked();
    tile->setIcon(appIcon(categoryAppIcon(tile->property("iconKey").toString()),
                          blendedColor(c.onSurfaceVariant, c.onPrimaryContainer, selected), 24));
    tile->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: %2px solid %3; "
                       "border-radius: 12px; }")
            .arg(blendedColor(c.surfaceContainerHighest, c.primaryContainer, selected)
                     .name(QColor::HexArgb))
            .arg(on ? 2 : 1)
            .arg(blendedColor(c.outlineVariant, c.primary, selected).name(QColor::HexArgb)));
}

// A key without a tile gives 0, the same as a fully unselected one.
double CategoryIconPicker::shownSelection(const QString& key) const {
    for (int i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i]->property("iconKey").toString() == key) return looks_[i]->shown();
    }
    return 0;
}
