#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "shared/app_icon_table.h"
#include "ui/theme/app_color_scheme.h"

class QPainter;

// The app's icons, one per entry of the table in shared/app_icon_table.h.
enum class AppIcon {
#define TALLYMAR_APP_ICON_ENUM(id, file) id,
    TALLYMAR_APP_ICONS(TALLYMAR_APP_ICON_ENUM)
#undef TALLYMAR_APP_ICON_ENUM
};

// The file name of the icon in the rounded set ("inventory_2").
QString appIconName(AppIcon icon);
// Where the build put the icon's file.
QString appIconFilePath(AppIcon icon);

// The icon in one colour, drawn sharp at every size it is asked for. A colour of a role of the
// theme on show draws in that role's colour of whichever theme is on show when it is painted.
// (`size` is the size it is meant for; the icon draws at the size its user asks.)
QIcon appIcon(AppIcon icon, const QColor& color, int size = 24);
// The same as a pixmap at `devicePixelRatio`.
QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size = 24,
                      qreal devicePixelRatio = 2.0);
// Paints the icon into `rect` (a square) in `color`, for views that draw themselves.
void paintAppIcon(QPainter& painter, const QRectF& rect, AppIcon icon, const QColor& color);

// A fixed-size square showing one icon. With no colour set it takes the text colour of its
// palette; the style sheet can set one too (qproperty-color).
class AppIconWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    AppIconWidget(AppIcon icon, int size, QWidget* parent = nullptr);

    AppIcon icon() const { return icon_; }
    void setIcon(AppIcon icon);
    QColor color() const { return color_; }
    // A colour of a role of the theme on show follows later switches of the theme.
    void setColor(const QColor& color);
    // Drawn mirrored in a right-to-left layout: an arrow or chevron that points "onwards"
    // then points to the left, the way the page reads.
    void setMirroredByLayout(bool mirrored);
    bool isMirroredByLayout() const { return mirrored_; }
    // Mirrored now: asked for and the layout runs right to left.
    bool isDrawnMirrored() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppIcon icon_;
    QColor color_;
    // The theme on show when the colour was set: a role's colour follows later switches.
    AppBrightness madeIn_ = AppBrightness::light;
    bool mirrored_ = false;
};

// The chevron at the end of a tappable row, pointing to the end side of the layout.
AppIconWidget* makeEndChevron(const QColor& color, int size, QWidget* parent);
