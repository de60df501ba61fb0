/*
 * Shows the restaurant tables as a grid of tiles in a dialog and passes the chosen one to a
 * callback. The constructor builds the header, the tiles and the footer, and placeTiles then lays
 * the tiles out in two or three columns and does so again when a resize changes that number. A
 * tapped tile stores its table and accepts the dialog, while the close and cancel buttons reject
 * it. pickRestaurantTable owns the flow around it: it opens the dialog, reads the choice when it
 * finishes, and calls the callback from the event loop afterwards.
 */
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/diagnostics/crash_logger.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/outside_tap_dismiss.h"
#include "ui/theme/app_style_roles.h"

// For 3 tables on a screen 800 high there are 2 rows, 2 * 126 + 248 = 500. For 7 tables the 4 rows
// ask for 752 and are cut to 620, and the grid scrolls. No tables give 248, raised to 300.
int restaurantTablePickerHeight(int tableCount, int screenHeight) {
    const int rows = (std::max(0, tableCount) + 1) / 2;
    // The bound itself must not fall below 300, as std::clamp needs its lower limit to be no
    // greater than its upper one. A screen 320 high would otherwise give 280.
    const int upper = std::clamp(screenHeight - 40, 300, 620);
    return std::clamp(rows * 126 + 248, 300, upper);
}

int restaurantTablePickerColumns(int availableWidth) { return availableWidth >= 460 ? 3 : 2; }

RestaurantTablePickerDialog::RestaurantTablePickerDialog(const AppTheme& theme,
                                                         std::vector<RestaurantTableEntity> tables,
                                                         const QString& title,
                                                         const QString& description,
                                                         const QString& cancelText, QWidget* parent)
    : QDialog(parent), tables_(std::move(tables)) {
    setObjectName(QStringLiteral("restaurantTablePicker"));
    setWindowTitle(title);
    const AppColorScheme& c = theme.colorScheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("tablePickerHeader"));
    header->setStyleSheet(
        QStringLiteral("#tablePickerHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 %1, stop:1 %2); }")
            .arg(c.primary.name(), c.tertiary.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 18, 12, 18);
    headerRow->setSpacing(14);
    auto* badge = new QLabel(header);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 0.2); border-radius: 12px;"));
    badge->setPixmap(appIcon(AppIcon::tableRestaurant, c.onPrimary, 26).pixmap(26, 26));
    headerRow->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* heading = makeLabel(title, theme.textTheme.titleLarge, header, c.onPrimary);
    heading->setObjectName(QStringLiteral("tablePickerTitle"));
    heading->setFont(fontOf(theme.textTheme.titleLarge, true));
    texts->addWidget(heading);
    auto* about = makeLabel(description, theme.textTheme.bodyMedium, header, c.onPrimary);
    about->setObjectName(QStringLiteral("tablePickerDescription"));
    about->setWordWrap(true);
    texts->addWidget(about);
    headerRow->addLayout(texts, 1);
    close_ = new QToolButton(header);
    close_->setObjectName(QStringLiteral("tablePickerClose"));
    close_->setAutoRaise(true);
    close_->setToolTip(cancelText);
    close_->setIcon(appIcon(AppIcon::close, c.onPrimary, 22));
    // On the coloured band the focus shows as a ring in the band's own text colour.
    close_->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; "
                                         "border-radius: 8px; padding: 4px; } "
                                         "QToolButton:focus { border-color: %1; }")
                              .arg(c.onPrimary.name()));
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close_, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the scroll area, so the tiles stretch with the columns
    // and no sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles are the stops, not the area that scrolls them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll);
    grid_ = new QGridLayout(inner);
    grid_->setContentsMargins(20, 20, 20, 20);
    grid_->setSpacing(12);
    // The tiles are only created here, as children of the inner widget; placeTiles gives them
    // their cells.
    for (const RestaurantTableEntity& table : tables_) {
        auto* tile = new QPushButton(inner);
        tile->setObjectName(QStringLiteral("restaurantTableTile"));
        tile->setCursor(Qt::PointingHandCursor);
        // The height goes in the style sheet: a button's sizes from the style sheet replace
        // a fixed height set on the widget when it is polished: 114 in all. With the focus the
        // border takes its padding's pixel, so nothing moves.
        tile->setStyleSheet(
            QStringLiteral(
                "#restaurantTableTile { background: %1; border: 1px solid %2; "
                "border-radius: 14px; padding: 1px; min-height: 110px; max-height: 110px; } "
                "#restaurantTableTile:hover { border-color: %3; } "
                "#restaurantTableTile:focus { border: 2px solid %4; padding: 0px; }")
                .arg(c.surfaceContainerLow.name(), c.outlineVariant.name(), c.primary.name(),
                     c.onSurface.name()));
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(8, 10, 8, 10);
        tileColumn->setSpacing(8);
        auto* number = makeLabel(QString::number(table.tableNumber), theme.textTheme.titleMedium,
                                 tile, c.onPrimaryContainer);
        number->setObjectName(QStringLiteral("restaurantTableNumber"));
        number->setFont(fontOf(theme.textTheme.titleMedium, true));
        number->setFixedSize(50, 50);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background: %1; border-radius: 25px; color: %2;")
                                  .arg(c.primaryContainer.name(), c.onPrimaryContainer.name()));
        // The labels cover much of the tile, so they let the mouse through and a tap on the number
        // still presses the button.
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(number, 0, Qt::AlignHCenter);
        auto* name = makeLabel(theme, table.name, theme.textTheme.labelLarge, tile);
        name->setObjectName(QStringLiteral("restaurantTableName"));
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label's text is later replaced by a shortened form. The full name is kept here so
        // that each new shortening starts from it and not from a name already cut.
        name->setProperty("fullName", table.name);
        tileColumn->addWidget(name);
        const RestaurantTableEntity chosen = table;
        connect(tile, &QPushButton::clicked, this, [this, chosen] {
            // Set before accept(), because accept() emits finished and its handler reads the
            // choice at that moment.
            chosen_ = chosen;
            accept();
        });
        // Kept in the order of tables_, which decides the cells in placeTiles.
        tiles_ << tile;
    }
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    markAsDivider(divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 8);
    footer->addStretch(1);
    cancel_ = new QPushButton(buttonLabel(cancelText), this);
    cancel_->setObjectName(QStringLiteral("tablePickerCancel"));
    setButtonVariant(cancel_, AppButtonVariant::text);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel_);
    column->addLayout(footer);

    const QScreen* screen = parent ? parent->screen() : nullptr;
    // Without a parent there is no screen to measure, and 800 allows the full upper bound of 620.
    const int screenHeight = screen ? screen->availableGeometry().height() : 800;
    // Size and first placement come last, because placeTiles reads the grid, the tiles and the
    // dialog's width.
    setFixedSize(520, restaurantTablePickerHeight(int(tables_.size()), screenHeight));
    placeTiles();
}

void RestaurantTablePickerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeTiles();
}

// Takes the column count from the dialog's width less the grid's side margins: 520 - 20 - 20 =
// 480, which gives three columns.
void RestaurantTablePickerDialog::placeTiles() {
    const QMargins m = grid_->contentsMargins();
    const int columns = restaurantTablePickerColumns(width() - m.left() - m.right());
    // Most of the work is skipped while the column count stays the same. columns_ starts at 0, so
    // the first call always goes through.
    if (columns == columns_) return;
    columns_ = columns;
    // Takes the tile out of the layout only; it stays a child of the inner widget and is put back
    // at its new cell below.
    for (QPushButton* tile : tiles_) grid_->removeWidget(tile);
    // Fills row by row: with three columns, tile 4 lands in row 1, column 1.
    for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_[i], i / columns, i % columns);
    // Goes over all three possible columns, so that the third gives up its stretch when the grid
    // drops to two.
    for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    // The row after the last tiles takes the spare height and keeps them at the top. With 7 tiles
    // in three columns, (7 + 2) / 3 = 3, and rows 0 to 2 hold the tiles.
    grid_->setRowStretch(int((tiles_.size() + columns - 1) / columns), 1);
    // Names are cut to the tile's width once the tiles have theirs.
    QTimer::singleShot(0, this, [this] {
        for (QPushButton* tile : tiles_) {
            auto* name = tile->findChild<QLabel*>(QStringLiteral("restaurantTableName"));
            const QString full = name->property("fullName").toString();
            // The 16 is the tile's own left and right content margins, 8 each.
            name->setText(name->fontMetrics().elidedText(full, Qt::ElideRight, tile->width() - 16));
        }
    });
}

void pickRestaurantTable(const AppTheme& theme, QWidget* parent,
                         std::vector<RestaurantTableEntity> tables, const QString& title,
                         const QString& description, const QString& cancelText,
                         std::function<void(std::optional<RestaurantTableEntity>)> answer) {
    auto* dialog = new RestaurantTablePickerDialog(theme, std::move(tables), title, description,
                                                   cancelText, parent);
    // The dialog deletes itself once closed, so no caller has to free it, and none may keep a
    // pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int code) {
                         // After the dialog has gone, as the road continues on the register.
                         const std::optional<RestaurantTableEntity> chosen =
                             code == QDialog::Accepted ? dialog->chosen() : std::nullopt;
                         // The choice was copied out above, since the dialog may be deleted before
                         // this runs. The timer has no context object, so the dialog's end does
                         // not cancel the answer.
                         QTimer::singleShot(0, [answer, chosen] {
                             try {
                                 answer(chosen);
                             } catch (...) {
                                 // An exception must not leave a callback run by Qt's event loop,
                                 // so a failing answer is logged and ends here.
                                 CrashLogger::recordError(std::current_exception(), QString(),
                                                          QStringLiteral("Table picker"));
                             }
                         });
                     });
    showDismissibleDialog(dialog);
}
