/*
 * Builds the page that lists, adds, renames and removes a business's dining tables. When the
 * business is known, the page starts the default tables and follows the live list; both report to
 * refreshBody(), which picks the loading, error, empty or list state and ends in relayout(), where
 * columns are chosen and tiles synced. Writes run the other way: a tile's signal or the floating
 * button opens a dialog, whose answer calls the repository. No write touches the tiles itself; the
 * changed list has to arrive through the feed. Callbacks that may end late hold a QPointer, since
 * the screen can be gone by then.
 */
#include "features/tables/presentation/restaurant_tables_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/tables/providers/restaurant_table_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/confirm_dialog.h"
#include "shared/dialog_actions.h"
#include "shared/layout_breakpoints.h"
#include "shared/localized_error_text.h"
#include "shared/management_page.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/plain_tool_tip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// From this window width on, the summary panel shows and a second column becomes possible. The
// title icon and subtitle follow their own limit of 600.
constexpr int kWideWindow = 900;

// The tiles' height in the two-column grid: 78 + 24 × s, s the text scale less 1 in [0, 1].
int gridTileHeight(qreal textScale) { return 78 + int(24 * std::clamp(textScale - 1, 0.0, 1.0)); }

// The corner radius is a quarter of the box, in whole pixels: a box of 36 gets 9, one of 48 gets
// 12 and one of 88 gets 22.
QLabel* tintedIcon(const AppTheme& theme, AppIcon icon, int box, int glyph, QWidget* parent) {
    const AppColorScheme& c = theme.colorScheme;
    auto* label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(c.primaryContainer.name())
                             .arg(box / 4));
    label->setPixmap(appIcon(icon, c.onPrimaryContainer, glyph).pixmap(glyph, glyph));
    return label;
}

}  // namespace

// Builds the tile without any table data or menu texts; show() must fill it before it is of use,
// and can fill it again for another state of the table.
RestaurantTableTile::RestaurantTableTile(const AppTheme& theme, QWidget* parent) : TapCard(parent) {
    // The lambda reads table_ when the tap comes, not when it is connected, so a refilled tile
    // reports the table it shows now. The menu actions below work the same way.
    connect(this, &TapCard::tapped, this,
            [this] { emit actionChosen(table_, TableAction::rename); });
    setObjectName(QStringLiteral("restaurantTableTile"));
    markAsCard(this);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 4, 12);
    row->setSpacing(12);
    square_ = makeLabel(QString(), theme.textTheme.titleMedium, this,
                        theme.colorScheme.onPrimaryContainer);
    square_->setObjectName(QStringLiteral("restaurantTableSquare"));
    square_->setFont(fontOf(theme.textTheme.titleMedium, true));
    square_->setFixedSize(48, 48);
    square_->setAlignment(Qt::AlignCenter);
    square_->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2;")
                               .arg(theme.colorScheme.primaryContainer.name(),
                                    theme.colorScheme.onPrimaryContainer.name()));
    row->addWidget(square_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // One line cut with an ellipsis; both lines start at the start side, mirrored right to left.
    name_ = new ElidedLabel(this);
    name_->setFont(theme.textTheme.titleMedium.font(name_->font()));
    setTone(name_, Tone::normal, theme);
    name_->setObjectName(QStringLiteral("restaurantTableTileName"));
    name_->setMinimumWidth(40);
    // With the horizontal hint ignored, a long name cannot widen the tile; it gets the room that
    // is left, down to the minimum of 40, and is cut there.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    number_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    number_->setObjectName(QStringLiteral("restaurantTableTileNumber"));
    alignByLayoutDirection(number_);
    texts->addWidget(number_);
    // The stretch gives the texts all spare width, which keeps the menu button at the tile's end.
    row->addLayout(texts, 1);
    menu_ = new QToolButton(this);
    menu_->setObjectName(QStringLiteral("restaurantTableMenu"));
    menu_->setAutoRaise(true);
    menu_->setIcon(appIcon(AppIcon::moreVert, theme.colorScheme.onSurfaceVariant, 22));
    menu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menu_);
    // Rename has to be added before remove: show() sets the two texts by their position in the
    // menu.
    auto* rename =
        menu->addAction(appIcon(AppIcon::edit, theme.colorScheme.onSurface, 20), QString());
    rename->setObjectName(QStringLiteral("restaurantTableRename"));
    auto* remove =
        menu->addAction(appIcon(AppIcon::deleteOutline, theme.colorScheme.error, 20), QString());
    remove->setObjectName(QStringLiteral("restaurantTableRemove"));
    connect(rename, &QAction::triggered, this,
            [this] { emit actionChosen(table_, TableAction::rename); });
    connect(remove, &QAction::triggered, this,
            [this] { emit actionChosen(table_, TableAction::remove); });
    menu_->setMenu(menu);
    row->addWidget(menu_);
}

// Keeps a copy of the table for later signals and sets the texts anew, so a repeated call also
// picks up a changed language. Table 7 shows "7" in the square and "#7" under the name.
void RestaurantTableTile::show(const RestaurantTableEntity& table) {
    table_ = table;
    const AppLocalizations& t = textsFor(this);
    square_->setText(QString::number(table.tableNumber));
    name_->setText(table.name);
    name_->setToolTip(plainToolTip(table.name));
    number_->setText(QStringLiteral("#") + QString::number(table.tableNumber));
    menu_->setToolTip(t.edit());
    const QList<QAction*> actions = menu_->menu()->actions();
    actions[0]->setText(t.rename());
    actions[1]->setText(t.delete_());
}

QString RestaurantTableTile::nameText() const { return name_->text(); }
QString RestaurantTableTile::numberText() const { return number_->text(); }

// Whether `initial` holds a value decides the wording as well as the field's first text: with one
// the dialog renames and offers save, without one it adds.
TableNameDialog::TableNameDialog(const AppTheme& theme, const std::optional<QString>& initial,
                                 QWidget* parent, Save save, Failed failed)
    : QDialog(parent),
      text_(initial.value_or(QString())),
      save_(std::move(save)),
      failed_(std::move(failed)) {
    setObjectName(QStringLiteral("tableNameDialog"));
    const AppLocalizations& t = textsFor(parent);
    const QString title = initial ? t.renameTable() : t.addTable();
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = makeLabel(theme, title, theme.textTheme.titleLarge, this);
    heading->setObjectName(QStringLiteral("tableNameDialogTitle"));
    heading->setFont(fontOf(theme.textTheme.titleLarge, true));
    column->addWidget(heading);
    column->addWidget(
        makeLabel(theme, t.tableName(), theme.textTheme.bodySmall, this, Tone::muted));
    field_ = new QLineEdit(text_, this);
    field_->setObjectName(QStringLiteral("tableNameField"));
    field_->setMinimumWidth(320);
    column->addWidget(field_);
    cancel_ = new QPushButton(buttonLabel(t.cancel()), this);
    cancel_->setObjectName(QStringLiteral("tableNameCancel"));
    // Enter in the field saves (below); as the dialog's first button Cancel would otherwise be
    // its default and take the same Enter, closing the dialog and dropping a refused name.
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(buttonLabel(initial ? t.save() : t.add()), this);
    confirm_->setObjectName(QStringLiteral("tableNameConfirm"));
    // Enter already reaches submit() through returnPressed. As a default button this one would be
    // clicked by the same key press and submit a second time.
    confirm_->setAutoDefault(false);
    column->addLayout(makeDialogActions(cancel_, confirm_));
    // The name is kept as typed: "table 1" stays "table 1".
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { text_ = text; });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    field_->setFocus();
}

// Trims the text and then takes one of two ways. Without a save function the name is recorded and
// the dialog accepted at once, for a caller that reads name(). With one, the dialog waits for the
// write to end. "  Bar 2 " is submitted as "Bar 2"; "   " does nothing and leaves the dialog open.
void TableNameDialog::submit() {
    const QString name = text_.trimmed();
    if (name.isEmpty() || saving_) return;
    if (!save_) {
        name_ = name;
        accept();
        return;
    }
    // The flag is needed besides the disabled button, because Enter in the field also calls
    // submit() and would start a second write.
    saving_ = true;
    confirm_->setEnabled(false);
    const QFuture<void> stored = futureOf([&] { return save_(name); });
    // Cancel stays usable during the write, so the dialog may already be deleted when the result
    // comes.
    QPointer<TableNameDialog> self(this);
    whenFinished(stored, this, [self, name](QFuture<void> done) {
        if (!self) return;
        // Both are reset before the result is looked at, so that a failed write leaves a dialog
        // that can submit again.
        self->saving_ = false;
        self->confirm_->setEnabled(true);
        try {
            // The future has finished, so this does not block; it is called because it rethrows
            // the exception a failed write has stored.
            done.waitForFinished();
        } catch (...) {
            // A name in use: the typed text stays for the user to change.
            if (self->failed_) self->failed_(std::current_exception());
            self->field_->setFocus();
            return;
        }
        // Set before accept(), so that whoever reacts to the dialog's closing already finds the
        // name.
        self->name_ = name;
        self->accept();
    });
}

// Creates the widgets once and leaves most texts empty; they are set by the text step of the flow
// below, which can run again. The theme is read here and its colours are fixed into the widgets
// made from it.
RestaurantTablesScreen::RestaurantTablesScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("tables"), parent), container_(container) {
    setObjectName(QStringLiteral("restaurantTablesScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    titleIcon_ = tintedIcon(theme, AppIcon::tableRestaurant, 36, 20, this);
    titleIcon_->setObjectName(QStringLiteral("tablesTitleIcon"));
    page()->setTitleIcon(titleIcon_);
    // The business is looked up at the click, not at construction; without one the button does
    // nothing.
    connect(page()->floatingButton(), &QPushButton::clicked, this, [this] {
        if (businessId()) _addTable(*businessId());
    });

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setSpacing(16);
    summary_ = new QFrame(content_);
    summary_->setObjectName(QStringLiteral("tablesSummaryPanel"));
    markAsCard(summary_);
    auto* side = new QVBoxLayout(summary_);
    side->setContentsMargins(16, 16, 16, 16);
    side->setSpacing(8);
    side->addWidget(tintedIcon(theme, AppIcon::tableRestaurant, 48, 28, summary_));
    summaryTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, summary_);
    summaryTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    side->addWidget(summaryTitle_);
    summaryText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, summary_, Tone::muted);
    summaryText_->setWordWrap(true);
    side->addWidget(summaryText_);
    summaryCount_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, summary_);
    summaryCount_->setObjectName(QStringLiteral("tablesSummaryCount"));
    summaryCount_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px; padding: 4px 10px;")
            .arg(theme.colorScheme.surfaceContainerHigh.name()));
    side->addWidget(summaryCount_, 0, Qt::AlignLeft);
    side->addStretch(1);
    // Aligned to the top, the panel keeps its own height instead of stretching along the list.
    row->addWidget(summary_, 0, Qt::AlignTop);

    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("tablesList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The inner widget takes the viewport's width, so the tiles fill the columns; with the
    // horizontal bar off, nothing could be scrolled sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    auto* innerColumn = new QVBoxLayout(inner);
    // The floating button covers no tile: a band of 88 ends the list.
    innerColumn->setContentsMargins(0, 0, 0, 88);
    tilesHost_ = new QWidget(inner);
    grid_ = new QGridLayout(tilesHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    innerColumn->addWidget(tilesHost_);
    // Takes up the height left over, so that a few tiles stay together at the top.
    innerColumn->addStretch(1);
    scroll_->setWidget(inner);
    // The columns follow the room the list has after a resize, not before it.
    scroll_->viewport()->installEventFilter(this);
    row->addWidget(scroll_, 1);

    const ListEmptyState empty = makeListEmptyState(
        theme, QStringLiteral("tables"), tintedIcon(theme, AppIcon::tableRestaurant, 88, 48, this),
        QMargins(9, 9, 9, 9), true, this);
    empty_ = empty.panel;
    emptyTitle_ = empty.title;
    emptyText_ = empty.text;
    setEmpty(empty_);
    setContent(content_);
    tiles_ = std::make_unique<KeyedWidgetList<RestaurantTableTile>>(grid_);

    refreshOn(effectiveBusinessIdProvider);
    // The flow comes last because its steps use the widgets and tiles_ made above. They are, in
    // order: the gate that depends on the business, the texts, the data to follow for a business
    // id, and the body.
    setFlow({
        [this] { return ListGate::forBusiness(container_.read(effectiveBusinessIdProvider)); },
        [this](const AppLocalizations& t) {
            page()->setTitle(t.restaurantTables());
            // The window's width counts here, not the page's. resizeEvent() applies the same limit
            // of 600, and the two must agree, or the subtitle would change with whichever ran
            // last.
            const bool wide = window()->width() >= 600;
            page()->setSubtitle(wide ? t.manageRestaurantTables() : QString());
            titleIcon_->setVisible(wide);
            QPushButton* add = page()->floatingButton();
            add->setText(buttonLabel(t.addTable()));
            add->setIcon(
                appIcon(AppIcon::add, container_.read(appThemeProvider).colorScheme.onPrimary, 22));
            summaryTitle_->setText(t.restaurantTables());
            summaryText_->setText(t.manageRestaurantTables());
            emptyTitle_->setText(t.noRestaurantTables());
            emptyText_->setText(t.manageRestaurantTables());
        },
        [this](const std::optional<QString>& id) {
            // Seeding needs an id, but the feed is also told when there is none, so that it does
            // not go on following the previous business.
            if (id) ensureDefaults(*id);
            tables_.follow(container_, id, [this] { refreshBody(); });
        },
        [this] { refreshBody(); },
    });
}

RestaurantTablesScreen::~RestaurantTablesScreen() = default;

// Starts the default tables and keeps the future, whose presence marks the work as begun. A second
// call returns early even while the first is still running, and a later change of business does
// not start it again.
void RestaurantTablesScreen::ensureDefaults(const QString& businessId) {
    // Once per screen, for the first business it shows.
    if (defaultsFuture_) return;
    defaultsFuture_ =
        container_.read(restaurantTableRepositoryProvider)->ensureDefaults(businessId);
    QPointer<RestaurantTablesScreen> self(this);
    whenFinished(*defaultsFuture_, this, [self](QFuture<void> done) {
        if (!self) return;
        try {
            done.waitForFinished();
        } catch (...) {
            self->defaultsError_ = userFacingErrorText(std::current_exception());
        }
        // Set after a failure too; otherwise refreshBody() would stay at loading and never get to
        // show the stored error.
        self->defaultsDone_ = true;
        self->refreshBody();
    });
}

// Chooses what the body shows from the present state alone, so it can be called after any change
// and in any order. The checks go from the earliest need to the last: a business, the finished
// defaults, their error, the feed's own state, and only then the tables.
void RestaurantTablesScreen::refreshBody() {
    if (!businessId()) return;
    // Loading stays even when the feed already has a list. A new business could otherwise show the
    // empty state for a moment before its default tables arrive.
    if (!defaultsDone_) {
        showLoading();
        return;
    }
    if (defaultsError_) {
        showError(*defaultsError_, {});
        return;
    }
    // From here on the feed must hold a value, as the next step reads it without a check; the
    // feed's other states end in this branch.
    if (!showState(
            tables_.value(), [](const QString& error) { return error; },
            tables_.retry(container_))) {
        return;
    }
    const std::vector<RestaurantTableEntity>& tables = tables_.value().value();
    if (tables.empty()) {
        showEmpty();
        // Syncing with no keys drops the tiles of an earlier list. There is nothing to build or
        // fill, so both callbacks are empty.
        tiles_->sync({}, 1, {}, {});
        return;
    }
    showContent();
    summaryCount_->setText(QString::number(tables.size()) + QStringLiteral(" ") +
                           textsFor(this).restaurantTables());
    relayout();
}

// Repeats the title rule of the text step and lays the body out anew. A window 700 wide has the
// icon and subtitle but no summary panel, which needs 900.
void RestaurantTablesScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    const bool wide = window()->width() >= 600;
    page()->setSubtitle(wide ? textsFor(this).manageRestaurantTables() : QString());
    titleIcon_->setVisible(wide);
    relayout();
}

// Catches width changes of the list that come after the screen's own resize, for example when the
// summary panel appears. The event is passed on, not consumed.
bool RestaurantTablesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        const bool wide = window()->width() >= kWideWindow;
        const int columns = wide && scroll_->viewport()->width() >= 760 ? 2 : 1;
        // Laying out can itself resize the viewport. Acting only on a changed column count keeps
        // the two from calling each other over and over.
        if (columns != columns_) relayout();
    }
    return ListPage::eventFilter(watched, event);
}

// Sets margins, summary panel and columns from the present widths, then brings the tiles in line
// with the list. It is called for new data as well as for new sizes, so it must cope with a feed
// that has no value yet.
void RestaurantTablesScreen::relayout() {
    const int windowWidth = window()->width();
    const bool wide = windowWidth >= kWideWindow;
    const QMargins pad = screenPadding(this);
    auto* row = static_cast<QHBoxLayout*>(content_->layout());
    if (wide) {
        // At most 1440 wide, centred.
        const int spare = std::max(0, width() - 1440);
        // A screen 1640 wide has 200 to spare and gets 100 more on each side; at 1440 or less
        // nothing is added.
        row->setContentsMargins(pad.left() + spare / 2, pad.top(), pad.right() + spare / 2, 16);
    } else {
        row->setContentsMargins(pad.left(), 8, pad.right(), 0);
    }
    summary_->setVisible(wide);
    summary_->setFixedWidth(windowWidth >= 1200 ? 360 : 300);
    // The margins and the panel changed above may not have reached the viewport yet, so this can
    // be the old width. The event filter calls again if the new one asks for another column count.
    const int area = scroll_->viewport()->width();
    // This rule must match the one in eventFilter(). If they differed, the filter would keep
    // finding a changed count and lay out at every resize.
    columns_ = wide && area >= 760 ? 2 : 1;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(columns_ == 2 ? 12 : 10);
    // The geometry above is wanted without data too; only the tiles need the list.
    if (!tables_.value().hasValue()) return;
    const std::vector<RestaurantTableEntity>& tables = tables_.value().value();
    std::vector<QString> keys;
    // The id identifies a tile, so a table keeps its key when its name or its place in the list
    // changes.
    for (const RestaurantTableEntity& table : tables) keys.push_back(table.id);
    // Two columns share one fixed height, so neighbours line up: 78 + int(24 × 0) = 78. In one
    // column, -1 stands for no fixed height.
    const int tileHeight = columns_ == 2 ? gridTileHeight(1.0) : -1;
    tiles_->sync(
        keys, columns_,
        [this](QWidget* parent) {
            auto* tile = new RestaurantTableTile(container_.read(appThemeProvider), parent);
            // Connected where the tile is made, not where it is filled, so refilling a tile does
            // not add a second connection and open two dialogs for one tap.
            connect(tile, &RestaurantTableTile::actionChosen, this,
                    [this](const RestaurantTableEntity& table,
                           RestaurantTableTile::TableAction action) {
                        if (action == RestaurantTableTile::TableAction::rename) {
                            _renameTable(table);
                        } else {
                            _removeTable(table);
                        }
                    });
            return tile;
        },
        [&](RestaurantTableTile* tile, int index) {
            // The index fits `tables` because the keys were collected from it in the same order.
            tile->show(tables[size_t(index)]);
            if (tileHeight > 0) {
                tile->setFixedHeight(tileHeight);
            } else {
                // A tile that was in two columns before still has its fixed height, which sets
                // both minimum and maximum. Both must be lifted for it to take its natural height
                // again.
                tile->setMinimumHeight(0);
                tile->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        });
}

// Lists the tiles in reading order, found from their cells, since the order of the layout's items
// need not be that of their places. While another body page is shown the result is empty, even if
// tiles still exist.
QList<RestaurantTableTile*> RestaurantTablesScreen::tiles() const {
    QList<RestaurantTableTile*> out;
    if (currentBodyPage() != content_) return out;
    QList<std::pair<int, RestaurantTableTile*>> placed;
    for (int i = 0; i < grid_->count(); ++i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid_->getItemPosition(i, &r, &c, &rs, &cs);
        if (auto* tile = qobject_cast<RestaurantTableTile*>(grid_->itemAt(i)->widget())) {
            // Two is the largest column count, so this numbers the cells row by row: row 0, column
            // 1 gives 1 and row 1, column 0 gives 2. A third column would make places collide.
            placed.append({r * 2 + c, tile});
        }
    }
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : placed) out << entry.second;
    return out;
}

// Opens the dialog and returns without waiting for a name; the outcome reaches the caller only
// through `save`. A failure goes to reportFailure() while the dialog stays open.
void RestaurantTablesScreen::_requestName(const std::optional<QString>& initial,
                                          TableNameDialog::Save save) {
    QPointer<RestaurantTablesScreen> self(this);
    auto* dialog = new TableNameDialog(
        container_.read(appThemeProvider), initial, this,
        [self, save = std::move(save)](const QString& name) -> QFuture<void> {
            // A screen closed meanwhile stores nothing.
            if (!self) return QtFuture::makeReadyFuture();
            return save(name);
        },
        [self](std::exception_ptr error) {
            if (self) self->reportFailure(error);
        });
    // No pointer to the dialog is kept, so it has to delete itself once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showDismissibleDialog(dialog);
}

// Shows a failed write in the snack bar, both for names refused in the dialog and for removals
// that come through report(). The pointer must hold an exception, as rethrowing an empty one is
// undefined.
void RestaurantTablesScreen::reportFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        AppSnackBar::error(this, container_,
                           localizedErrorText(std::current_exception(), textsFor(this)));
    }
}

// Watches a write that has no dialog left to show its failure. Success needs no step here, because
// the feed brings the new list.
void RestaurantTablesScreen::report(QFuture<void> write) {
    QPointer<RestaurantTablesScreen> self(this);
    whenFinished(write, this, [self](QFuture<void> done) {
        if (!self) return;
        try {
            done.waitForFinished();
        } catch (...) {
            self->reportFailure(std::current_exception());
        }
    });
}

// The id is copied into the callback, so a table goes to the business the dialog was opened for,
// even if another one is selected before the name is confirmed.
void RestaurantTablesScreen::_addTable(const QString& businessId) {
    QPointer<RestaurantTablesScreen> self(this);
    _requestName(std::nullopt, [self, businessId](const QString& name) -> QFuture<void> {
        const QFuture<QString> created = futureOf([&] {
            // `self` is used without a check because the wrapper in _requestName() has tested it
            // just before calling this callback.
            return self->container_.read(restaurantTableRepositoryProvider)
                ->create(businessId, name);
        });
        // The new id is dropped, but the converted future still finishes, or fails, together with
        // the insert.
        return QFuture<void>(created);
    });
}

void RestaurantTablesScreen::_renameTable(const RestaurantTableEntity& table) {
    QPointer<RestaurantTablesScreen> self(this);
    // The table is captured as a copy: the reference may come from a tile, which can be refilled
    // or deleted while the dialog is open. The name arrives trimmed, and the comparison is
    // case-sensitive, so "bar" to "Bar" is stored.
    _requestName(table.name, [self, table](const QString& name) -> QFuture<void> {
        // The same name stores nothing.
        if (name == table.name) return QtFuture::makeReadyFuture();
        return futureOf([&] {
            return self->container_.read(restaurantTableRepositoryProvider)->rename(table.id, name);
        });
    });
}

// Asks first and writes only after a yes. The tile is not taken away here; it goes when the feed
// delivers a list without the table.
void RestaurantTablesScreen::_removeTable(const RestaurantTableEntity& table) {
    const AppLocalizations& t = textsFor(this);
    ConfirmRequest request;
    request.title = t.delete_();
    request.text = t.removeTableConfirmation(table.name);
    request.cancelLabel = t.cancel();
    request.confirmLabel = t.delete_();
    request.destructive = true;
    QPointer<RestaurantTablesScreen> self(this);
    askToConfirm(this, container_.read(appThemeProvider), request, [self, table](bool yes) {
        // The answer can come after the screen has closed, in which case nothing is removed.
        if (!yes || !self) return;
        const QFuture<void> write = futureOf([&] {
            return self->container_.read(restaurantTableRepositoryProvider)->remove(table.id);
        });
        self->report(write);
    });
}

// Lets callers create the screen as a plain QWidget. The parent owns it; without a parent the
// caller must delete it. The container is kept by reference and has to outlive the screen.
QWidget* createRestaurantTablesScreen(ProviderContainer& container, QWidget* parent) {
    return new RestaurantTablesScreen(container, parent);
}
