#pragma once

#include <QFont>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// What the sweep holds every visible widget of a screen to, as plain functions of a widget
// tree so that each can be shown to fail on a widget broken on purpose.

enum class LayoutCheck {
    textCutOff,
    outsideParent,
    sameAfterResize,
    startSide,
    emptyText,
    arrowNotMirrored,
    outsideWindow,
};

QString checkName(LayoutCheck check);

struct LayoutFinding {
    LayoutCheck check;
    // Where the widget sits in the tree: its class and object name, and those of its named
    // ancestors, outermost first ("ProductFormScreen#productForm/QPushButton#galleryButton").
    QString widget;
    QString detail;
};

// A widget's place in the tree below `root`, as LayoutFinding::widget gives it.
QString widgetPath(const QWidget* widget, const QWidget* root);

// The visible widgets of `root` and below, `root` first, without the windows of their own
// (dialogs, menus) that belong to them.
std::vector<QWidget*> visibleWidgets(QWidget* root);

// Labels, buttons, the choices of drop-down lists and the hints of empty fields whose text is
// wider or taller than the room they draw it in, and text boxes too low for their first lines.
// A widget that shortens its text on purpose carries the property kElidesOnPurposeProperty and
// is left alone.
std::vector<LayoutFinding> cutOffTexts(QWidget* root);

// Visible widgets that reach past the rectangle of their visible parent, where the parent
// does not scroll them into view.
std::vector<LayoutFinding> childrenOutsideParents(QWidget* root);

// In a right-to-left layout: rows of layouts, grids, forms and wrapping lists whose first
// item is not on the right of the one after it. Parts that keep left to right on purpose
// (set on the widget itself) are left alone.
std::vector<LayoutFinding> startSideNotRight(QWidget* root);

// Labels and buttons that show nothing: a label without text or picture, a button without
// text, icon or name. A text set only later (a language hook that never ran) leaves them so.
std::vector<LayoutFinding> emptyTexts(QWidget* root);

// Back buttons (named "...back..." or "...Back...") whose arrow points away from the start
// side: in a right-to-left layout the arrow must point right, in a left-to-right one left.
std::vector<LayoutFinding> backArrowsNotMirrored(QWidget* root);

// Controls (buttons, fields, drop-downs) that reach past the edge of their window, where no
// scroll area between them and the window moves them into view.
std::vector<LayoutFinding> controlsOutsideWindow(QWidget* root);

// A part of a card that paints itself, as the card's own geometry places it, and the width
// its painted content needs there (0 for a text that shortens itself on purpose, or an icon
// drawn to the size of its part).
struct PaintedPart {
    QString name;
    QRectF rect;
    qreal needs = 0;
};
// The faults of one painted card at `card` (named `where`): a part outside the card, a part
// narrower than its content needs, and in a right-to-left layout a first part (`parts[0]`)
// that is not to the right of the second.
std::vector<LayoutFinding> paintedCardFaults(const QString& where, const QRectF& card,
                                             const std::vector<PaintedPart>& parts,
                                             bool rightToLeft);

// Every visible widget's rectangle in its parent (and the size alone of what a scroll area
// moves), by widgetPath.
using GeometrySnapshot = QMap<QString, QRect>;
GeometrySnapshot geometrySnapshot(QWidget* root);
// What moved, grew, appeared or went between two snapshots of one screen.
std::vector<LayoutFinding> geometryChanges(const GeometrySnapshot& before,
                                           const GeometrySnapshot& after);
