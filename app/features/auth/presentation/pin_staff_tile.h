/*
 * Paints the staff tiles and arranges them in a grid whose height follows from its width. A tile
 * draws itself entirely from copies of the theme and the member's texts taken when it is built, so
 * a changed name, role or theme needs a new tile. The grid becomes the parent of the tiles handed
 * to addTile, places them in the order they were added and drops them together in clearTiles; to
 * refill it, clear first, then add. Tile height 76 and gap 10 are repeated in the height and
 * position sums and must change together.
 */
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

#include "features/staff/domain/entities/staff_entity.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/avatar.h"
#include "shared/hover_button.h"
#include "ui/theme/app_style_roles.h"

namespace pin_login {

// One member of the staff grid: initials, name above role, a chevron at the end.
class StaffTile : public HoverButton {
public:
    StaffTile(const AppTheme& theme, const StaffEntity& staff, QString initials, QString role,
              QWidget* parent)
        : HoverButton(parent),
          theme_(theme),
          staffId_(staff.id),
          name_(staff.displayName),
          role_(std::move(role)),
          initials_(std::move(initials)) {
        setObjectName(QStringLiteral("staffTile"));
        // Also kept as a dynamic property, so the id can be read through a plain QObject pointer.
        setProperty("staffId", staff.id);
        setAccessibleName(staff.displayName);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(76);
    }
    const QString& staffId() const { return staffId_; }
    const QString& initials() const { return initials_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = theme_;
        const AppColorScheme& scheme = theme.colorScheme;
        if (!isEnabled()) painter.setOpacity(0.5);
        const QColor state = stateFill(scheme.primary);
        // An invalid colour from stateFill means there is no tint to show, so the resting surface
        // is used.
        const QColor fill = state.isValid() ? state : scheme.surfaceContainerLow;
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(fill);
        // The half-pixel inset keeps the 1-wide outline, which is centred on its path, inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 14;
        QRect circle(rtl ? width() - pad - 40 : pad, (height() - 40) / 2, 40, 40);
        Avatar::paint(painter, QRectF(circle), initials_, theme);

        const QRect chevron(rtl ? pad : width() - pad - 18, (height() - 18) / 2, 18, 18);
        if (rtl) {
            // Mirrors the chevron about its own centre; restore() keeps the texts drawn later from
            // being mirrored too.
            painter.save();
            painter.translate(chevron.center());
            painter.scale(-1, 1);
            painter.translate(-chevron.center());
            paintAppIcon(painter, chevron, AppIcon::chevronRight, scheme.onSurfaceVariant);
            painter.restore();
        } else {
            paintAppIcon(painter, chevron, AppIcon::chevronRight, scheme.onSurfaceVariant);
        }

        const int textStart = rtl ? chevron.right() + 10 : circle.right() + 12;
        const int textEnd = rtl ? circle.left() - 12 : chevron.left() - 10;
        // A very narrow tile would give a negative width; it becomes 0. At 165 wide, left to
        // right, the text runs from 65 to 123.
        const QRect textBox(textStart, 0, qMax(0, textEnd - textStart), height());
        // The side is already chosen from rtl; without AlignAbsolute Qt would swap it again in a
        // right-to-left layout.
        const Qt::Alignment align =
            (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        const QFont nameFont = fontOf(theme.textTheme.titleSmall, true);
        const QFont roleFont = theme.textTheme.bodySmall.font();
        const int nameHeight = QFontMetrics(nameFont).height();
        const int roleHeight = QFontMetrics(roleFont).height();
        // Centres both lines and the 2 between them: with heights 20 and 16 the name starts at 19,
        // the role at 41.
        const int top = (height() - nameHeight - roleHeight - 2) / 2;
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRect(textBox.left(), top, textBox.width(), nameHeight), align,
                         QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, textBox.width()));
        painter.setFont(roleFont);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRect(textBox.left(), top + nameHeight + 2, textBox.width(), roleHeight),
                         align,
                         QFontMetrics(roleFont).elidedText(role_, Qt::ElideRight, textBox.width()));
    }

private:
    AppTheme theme_;
    QString staffId_;
    QString name_;
    QString role_;
    QString initials_;
};

// Two columns from 340 of width, else one; rows of 76 with 10 between rows and columns. As
// tall as its rows: it never scrolls by itself.
class StaffTileGrid : public QWidget {
public:
    static constexpr int kTwoColumnWidth = 340;

    explicit StaffTileGrid(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("staffTileGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void addTile(QWidget* tile) {
        tile->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        tile->show();
        tiles_.push_back(tile);
        updateGeometry();
        layoutTiles();
    }
    // A tile may be the sender of the change that clears them: gone once its click is done.
    void clearTiles() {
        for (QWidget* tile : tiles_) {
            // Deletion waits for the event loop, so the tile is hidden now to vanish at once.
            tile->hide();
            tile->deleteLater();
        }
        tiles_.clear();
        updateGeometry();
    }
    int columns() const { return columnsFor(width()); }
    static int columnsFor(int width) { return width >= kTwoColumnWidth ? 2 : 1; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int count = int(tiles_.size());
        // Without this, no tiles would give 0 rows and a height of -10.
        if (count == 0) return 0;
        // Rounds up: 5 tiles in two columns take 3 rows, 248 high.
        const int rows = (count + columnsFor(width) - 1) / columnsFor(width);
        return rows * 76 + (rows - 1) * 10;
    }
    QSize sizeHint() const override {
        return QSize(kTwoColumnWidth, heightForWidth(kTwoColumnWidth));
    }
    // Lets a layout squeeze the grid below the 340 of its size hint, where it changes to one
    // column.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override { layoutTiles(); }

private:
    void layoutTiles() {
        const int cols = columns();
        const int tileWidth = cols == 2 ? (width() - 10) / 2 : width();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const int col = int(i) % cols;
            const int row = int(i) / cols;
            int x = col * (tileWidth + 10);
            if (rtl) x = width() - x - tileWidth;
            tiles_[i]->setGeometry(x, row * 86, tileWidth, 76);
        }
        // Crossing 340 changes the number of rows, so the layout is asked to fetch the height
        // again.
        if (height() != heightForWidth(width())) updateGeometry();
    }

    std::vector<QWidget*> tiles_;
};

}  // namespace pin_login
