/*
 * Builds the controls for showing, filtering and exporting stock history, from range pills and
 * summary tiles to row cards and a date dialog. The lasting controls are created with empty text
 * and filled afterwards, so new data or another language can be applied without building them
 * again. Choices travel back through callbacks given at creation, except for dates, which are
 * returned once the dialog closes. The card list keeps the row contents and hands its LazyRowList
 * base two callbacks, one to make a card and one to fill it through StockHistoryCard::show.
 */
#include "features/inventory/presentation/stock_history_widgets.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/elided_lines_label.h"
#include "shared/flow_layout.h"
#include "shared/layout_start_text.h"
#include "shared/pill_chip.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

namespace {

// Stock coming in has these fixed greens, the tint being the card background; stock going out
// takes the error colours of the theme.
const QColor kAdded(0x10, 0xB9, 0x81);
const QColor kAddedTint(0xD1, 0xFA, 0xE5);

// The colour is drawn into the pixmap, so the label keeps the colour it was made with. The fixed
// size stops a layout from stretching it.
QLabel* iconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

}  // namespace

// Use this for every new label instead of setText alone, because the minimum width belongs to the
// text it was measured for.
void setStockResetLabel(QPushButton* reset, const QString& label) {
    reset->setText(buttonLabel(label));
    // The style sheet's minimum for text buttons is no width at all, which would let the
    // narrow side column squeeze the label.
    reset->setMinimumWidth(0);
    // Measured after the text is set, so a longer translation widens the button and a shorter one
    // gives the room back.
    reset->setMinimumWidth(reset->sizeHint().width());
}

// Appends one pill per range to the caller's list, in the order of kStockHistoryRanges. With a
// list that starts empty, pill i belongs to range i. The pills have no text yet; the list is what
// lets the caller label them.
QWidget* makeStockRangeStrip(const AppTheme& theme, QList<PillChip*>& pills,
                             std::function<void(StockHistoryRange)> onPick, QWidget* parent) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (StockHistoryRange range : kStockHistoryRanges) {
        auto* pill = new PillChip(theme, PillChipLook::outlined,
                                  QStringLiteral("stockHistoryRangePill"), host);
        // Both values are captured by copy, since the loop variable and the parameter are gone by
        // the time of a click. With the pill as context, the connection ends when the pill does.
        QObject::connect(pill, &QPushButton::clicked, pill, [onPick, range] { onPick(range); });
        row->addWidget(pill);
        pills << pill;
    }
    // Takes up the spare width, so the pills stay together at the start of a wide strip instead of
    // spreading out.
    row->addStretch(1);
    auto* strip = new QScrollArea(parent);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the host fill a wide strip. When the strip is narrower than the pills need, the host
    // keeps its minimum width and the strip scrolls sideways.
    strip->setWidgetResizable(true);
    strip->setWidget(host);
    strip->setFixedHeight(52);
    return strip;
}

// Makes only the frame and its header row. The column is handed back so that filters can be added
// below the header, and the title and reset button are handed back because their texts are still
// empty.
StockFiltersCard makeStockFiltersCard(const AppTheme& theme, const QString& objectName, int spacing,
                                      std::function<void()> onReset, QWidget* parent) {
    StockFiltersCard out;
    out.card = new QFrame(parent);
    out.card->setObjectName(objectName);
    markAsCard(out.card);
    out.column = new QVBoxLayout(out.card);
    out.column->setContentsMargins(14, 10, 10, 14);
    out.column->setSpacing(spacing);
    auto* header = new QHBoxLayout;
    header->addWidget(iconLabel(AppIcon::tune, theme.colorScheme.primary, 20, out.card));
    out.title = makeLabel(theme, QString(), theme.textTheme.titleSmall, out.card);
    out.title->setFont(fontOf(theme.textTheme.titleSmall, true));
    out.title->setWordWrap(true);
    // The title takes the spare width and wraps, so a long translation grows downwards and leaves
    // the reset button its place.
    header->addWidget(out.title, 1);
    out.reset = new QPushButton(out.card);
    out.reset->setObjectName(QStringLiteral("stockHistoryReset"));
    setButtonVariant(out.reset, AppButtonVariant::text);
    out.reset->setIcon(appIcon(AppIcon::refresh, theme.colorScheme.primary, 18));
    QObject::connect(out.reset, &QPushButton::clicked, out.reset, std::move(onReset));
    header->addWidget(out.reset);
    out.column->addLayout(header);
    return out;
}

// The bar gets its colour once, from the theme given here; later calls change only the text.
StockSectionLabel::StockSectionLabel(const AppTheme& theme, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* bar = new QFrame(this);
    bar->setFixedSize(3, 14);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;")
                           .arg(theme.colorScheme.primary.name()));
    row->addWidget(bar);
    label_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, this, Tone::muted);
    label_->setFont(fontOf(theme.textTheme.labelLarge, true));
    row->addWidget(label_, 1);
}

void StockSectionLabel::setText(const QString& text) { label_->setText(text); }
QString StockSectionLabel::text() const { return label_->text(); }

// Creates four tiles and three dividers once; arrange then only moves them. Index i means the same
// tile in tiles_, values_ and labels_ and in the arrays of show: 0 records, 1 stock in, 2 stock
// out, 3 net units.
StockSummaryTiles::StockSummaryTiles(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("stockSummaryTiles"));
    markAsCard(this);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(8, 12, 8, 12);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(12);
    const std::optional<AppIcon> icons[] = {std::nullopt, AppIcon::northEast, AppIcon::southEast,
                                            std::nullopt};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* divider = new QFrame(this);
            divider->setFixedSize(1, 40);
            markAsDivider(divider);
            dividers_ << divider;
        }
        auto* tile = new QVBoxLayout;
        tile->setSpacing(2);
        if (icons[i]) {
            // Only tiles 1 and 2 have an icon, so everything other than 1 here is stock out.
            const QColor color = i == 1 ? kAdded : theme.colorScheme.error;
            tile->addWidget(iconLabel(*icons[i], color, 16, this), 0, Qt::AlignHCenter);
        }
        QLabel* value = makeLabel(theme, QString(), theme.textTheme.titleLarge, this);
        value->setObjectName(QStringLiteral("stockSummaryValue"));
        value->setFont(fontOf(theme.textTheme.titleLarge, true));
        value->setAlignment(Qt::AlignCenter);
        tile->addWidget(value);
        QLabel* label = makeLabel(theme, QString(), theme.textTheme.labelSmall, this, Tone::muted);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        tile->addWidget(label);
        // Takes the spare height, so a tile shorter than its neighbour keeps its contents at the
        // top.
        tile->addStretch(1);
        tiles_ << tile;
        values_ << value;
        labels_ << label;
    }
    arrange();
}

// Finds the narrowest width that suits all four tiles. A number must fit whole, but a label wraps
// between words, so only its longest word counts: "Stock out" needs the wider of "Stock" and
// "out". The floor of 16 is the width of the icons.
int StockSummaryTiles::tileWidth() const {
    int widest = 16;
    for (int i = 0; i < 4; ++i) {
        widest = std::max(widest, values_[i]->fontMetrics().horizontalAdvance(values_[i]->text()));
        const QFontMetrics metrics = labels_[i]->fontMetrics();
        for (const QString& word :
             labels_[i]->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// Between two tiles lie a spacing, a divider one pixel wide and another spacing: 1 + 2 * 6 = 13.
// With 8 pixel side margins and a tile width of 60, four columns need 16 + 240 + 39 = 295 and two
// need 16 + 120 + 13 = 149.
int StockSummaryTiles::rowWidth(int columns) const {
    const QMargins m = grid_->contentsMargins();
    const int betweenTiles = 1 + 2 * grid_->horizontalSpacing();
    return m.left() + m.right() + columns * tileWidth() + (columns - 1) * betweenTiles;
}

// With the layout's own minimum, four tiles in a row would keep a parent layout from making the
// widget narrow enough for arrange to switch to two columns. The height is still that of the
// current arrangement.
QSize StockSummaryTiles::minimumSizeHint() const {
    // Two by two is the narrowest arrangement, whatever the current one.
    return QSize(rowWidth(2), QFrame::minimumSizeHint().height());
}

void StockSummaryTiles::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrange();
}

// Shows the tiles in one row when that fits and two by two otherwise. If a full row needs 295
// pixels, a width of 295 gives four columns and 294 gives two.
void StockSummaryTiles::arrange() {
    const int columns = width() >= rowWidth(4) ? 4 : 2;
    // The updateGeometry call at the end can bring about another resize, which leads back here.
    // Leaving when the count is unchanged ends that circle and spares the work on ordinary
    // resizes.
    if (columns == columns_) return;
    columns_ = columns;
    // The tiles and dividers stay; only their places are made again.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        // takeAt hands over the item. For a divider that is a mere wrapper, which must be deleted
        // while the widget lives on. A tile's layout is its own item and is still held in tiles_,
        // so deleting it would leave a dangling pointer.
        if (item->layout() == nullptr) delete item;
    }
    // Stretch belongs to the grid column and outlives the items. Without the reset, columns 4 and
    // 6 would go on claiming width after a change from four tiles to two. Seven is four tile
    // columns plus three for dividers.
    for (int c = 0; c < 7; ++c) grid_->setColumnStretch(c, 0);
    // A divider between neighbours of a row: all three in one row, one in each of two rows.
    int divider = 0;
    for (int i = 0; i < 4; ++i) {
        const int row = i / columns;
        // Tiles use the even grid columns and leave the odd ones to dividers. With two columns,
        // tile 3 lands in row 1, grid column 2.
        const int column = (i % columns) * 2;
        grid_->addLayout(tiles_[i], row, column);
        grid_->setColumnStretch(column, 1);
        // The last tile of a row has no neighbour to be divided from. Two by two, tiles 0 and 2
        // get a divider, and 1 and 3 do not.
        if (i % columns != columns - 1) {
            grid_->addWidget(dividers_[divider], row, column + 1, Qt::AlignVCenter);
            dividers_[divider++]->show();
        }
    }
    // Dividers out of use are hidden because they remain children of this widget and would
    // otherwise be drawn at their old place. The loop above shows them again when they are needed.
    for (; divider < dividers_.size(); ++divider) dividers_[divider]->hide();
    // The other arrangement has another height, so the parent layout has to ask for the size
    // again.
    updateGeometry();
}

// Fills the tiles in index order with figures, translated labels and colours. It must run again
// after a language change as well as after new data.
void StockSummaryTiles::show(const StockHistorySummary& summary, const AppLocalizations& t) {
    const AppColorScheme& scheme = theme_.colorScheme;
    const QString values[] = {QString::number(summary.changes), QString::number(summary.added),
                              QString::number(summary.removed), signedUnits(summary.net)};
    const QString labels[] = {t.records(), t.stockIn(), t.stockOut(), t.netUnits()};
    // A net of zero counts as not negative and is shown in green.
    const QColor colors[] = {scheme.onPrimaryContainer, kAdded, scheme.error,
                             summary.net >= 0 ? kAdded : scheme.error};
    for (int i = 0; i < 4; ++i) {
        values_[i]->setText(values[i]);
        labels_[i]->setText(labels[i]);
        values_[i]->setStyleSheet(QStringLiteral("color: %1;").arg(colors[i].name()));
    }
    // New numbers or a longer translation change tileWidth, so a different column count may fit
    // although the widget was not resized.
    arrange();
}

QStringList StockSummaryTiles::values() const {
    QStringList out;
    for (QLabel* value : values_) out << value->text();
    return out;
}

// Builds the parts that each card has, leaving colours, texts and detail labels to show. That
// split lets one card be filled again for another row.
StockHistoryCard::StockHistoryCard(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("stockHistoryCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(10);
    stripe_ = new QFrame(this);
    stripe_->setFixedWidth(4);
    row->addWidget(stripe_);
    badge_ = new QLabel(this);
    badge_->setFixedSize(36, 36);
    badge_->setAlignment(Qt::AlignCenter);
    row->addWidget(badge_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    // At most two lines, the second ending in an ellipsis: a grid card is of one height.
    title_ = new ElidedLinesLabel(2, this);
    title_->setObjectName(QStringLiteral("stockHistoryCardTitle"));
    title_->setFont(fontOf(theme.textTheme.titleSmall, true));
    setTone(title_, Tone::normal, theme);
    top->addWidget(title_, 1);
    quantity_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, this);
    quantity_->setObjectName(QStringLiteral("stockHistoryCardQuantity"));
    quantity_->setFont(fontOf(theme.textTheme.labelLarge, true));
    top->addWidget(quantity_, 0, Qt::AlignTop);
    column->addLayout(top);
    date_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    date_->setObjectName(QStringLiteral("stockHistoryCardDate"));
    alignByLayoutDirection(date_);
    column->addWidget(date_);
    // The reason and the staff name are tags that share a line while they fit.
    detailsFlow_ = new FlowLayout(nullptr, 10);
    // The flow layout was made without a parent; this call gives it one.
    column->addLayout(detailsFlow_);
    note_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this);
    note_->setObjectName(QStringLiteral("stockHistoryCardNote"));
    note_->setWordWrap(true);
    note_->setStyleSheet(
        QStringLiteral("background: rgba(255,255,255,0.6); border-radius: 6px; padding: 6px;"));
    column->addWidget(note_);
    // In a grid, a card may be taller than its text; the stretch keeps the text at the top.
    column->addStretch(1);
    row->addLayout(column, 1);
}

// The card may have shown another row before, so everything that depends on the content is set on
// each call, including the hiding of parts this row lacks.
void StockHistoryCard::show(const StockHistoryCardContent& content) {
    content_ = content;
    const AppTheme& theme = theme_;
    const QColor color = content.addition ? kAdded : theme.colorScheme.error;
    const QColor tint = content.addition ? kAddedTint : theme.colorScheme.errorContainer;
    // The selector limits the background to the card itself; a bare rule would spread to the child
    // labels. It must match the object name set in the constructor.
    setStyleSheet(QStringLiteral("#stockHistoryCard { background: %1; border-radius: 12px; }")
                      .arg(tint.name()));
    stripe_->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
    badge_->setPixmap(
        appIcon(content.addition ? AppIcon::trendingUp : AppIcon::trendingDown, color, 20)
            .pixmap(20, 20));
    title_->setFullText(content.title);
    quantity_->setText(content.quantity);
    quantity_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    date_->setText(content.date);
    // Detail labels are added when a row needs more than any before it, and are never removed.
    // After a row with three details, a row with one reuses the first label and the loop below
    // hides the other two.
    while (details_.size() < content.details.size()) {
        QLabel* line = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
        line->setObjectName(QStringLiteral("stockHistoryCardDetail"));
        detailsFlow_->addWidget(line);
        details_ << line;
    }
    for (int i = 0; i < details_.size(); ++i) {
        const bool used = i < content.details.size();
        details_[i]->setVisible(used);
        // Only the second part of each pair is displayed; the first is not used here.
        if (used) details_[i]->setText(content.details[i].second);
    }
    note_->setText(content.note);
    // The label has a background and padding of its own, so an empty note would leave a small
    // blank box.
    note_->setVisible(!content.note.isEmpty());
}

StockHistoryCardList::StockHistoryCardList(const AppTheme& theme, QWidget* parent)
    : LazyRowList(parent),
      theme_(theme),
      rows_([](const StockHistoryListRow& r) { return r.key; }) {
    setSpacing(10, 10);
    setRowWidgets(
        [this](QWidget* parent) -> QWidget* { return new StockHistoryCard(theme_, parent); },
        [this](QWidget* card, int row) {
            // The cast relies on the callback above creating nothing but StockHistoryCard; change
            // the two together.
            static_cast<StockHistoryCard*>(card)->show(rows_.at(row).content);
        });
    // A card's height follows its wrapping title and note and its number of detail lines.
    setShape([this](int row) {
        const StockHistoryCardContent& c = rows_.at(row).content;
        // For two details, title Rice and note Damaged this gives 2|Rice|Damaged. Anything new on
        // the card that can alter its height must be added to this text.
        return QString::number(c.details.size()) + QLatin1Char('|') + c.title + QLatin1Char('|') +
               c.note;
    });
    setModel(&rows_);
}

// Calls content once for each key, in order and before returning, so the function may refer to the
// caller's local data. The full list replaces the rows held before.
void StockHistoryCardList::show(const std::vector<QString>& keys, int columns, int gridHeight,
                                const std::function<StockHistoryCardContent(int)>& content) {
    std::vector<StockHistoryListRow> rows;
    rows.reserve(keys.size());
    for (int i = 0; i < int(keys.size()); ++i) rows.push_back({keys[size_t(i)], content(i)});
    setColumns(columns);
    // Cards side by side share the height given by the caller. A single column passes -1 and
    // ignores gridHeight.
    setRowHeight(columns > 1 ? gridHeight : -1);
    rows_.setRows(std::move(rows));
}

QList<StockHistoryCard*> StockHistoryCardList::cards() const {
    return rowWidgetsAs<StockHistoryCard>();
}

// Makes the button and its menu without texts, so retranslateStockExportMenu has to be called
// before it is shown. PDF is added before CSV, an order which that function depends on.
QToolButton* makeStockExportMenu(const AppTheme& theme, QWidget* parent,
                                 std::function<void(StockHistoryExportFormat)> onChosen) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("stockExportMenuButton"));
    button->setAutoRaise(true);
    // A press opens the menu at once; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    const QColor color = theme.colorScheme.onSurfaceVariant;
    button->setIcon(appIcon(AppIcon::share, color, 22));
    // The button is made the parent because setMenu does not take ownership.
    auto* menu = new QMenu(button);
    QAction* pdf = menu->addAction(appIcon(AppIcon::pictureAsPdf, color, 20), QString());
    pdf->setObjectName(QStringLiteral("stockExportPdf"));
    QAction* csv = menu->addAction(appIcon(AppIcon::tableChart, color, 20), QString());
    csv->setObjectName(QStringLiteral("stockExportCsv"));
    QObject::connect(pdf, &QAction::triggered, button,
                     [onChosen] { onChosen(StockHistoryExportFormat::pdf); });
    QObject::connect(csv, &QAction::triggered, button,
                     [onChosen] { onChosen(StockHistoryExportFormat::csv); });
    button->setMenu(menu);
    return button;
}

// Finds the entries by position, 0 for PDF and 1 for CSV, so it suits only a button from
// makeStockExportMenu. A button without a menu would be a null dereference here.
void retranslateStockExportMenu(QToolButton* button, const AppLocalizations& t) {
    button->setToolTip(t.export_());
    const QList<QAction*> actions = button->menu()->actions();
    actions[0]->setText(t.exportPdf());
    actions[1]->setText(t.exportCsv());
}

// Opens the picker on the custom days already in the filter, or on default days worked out from
// the local date. The result is empty both when the user cancels and when the screen has gone in
// the meantime.
std::optional<StockHistoryDays> pickStockCustomDays(ProviderContainer& container, QWidget* screen,
                                                    const StockHistoryFilter& filter,
                                                    const QDateTime& now) {
    // The picker can run an event loop of its own, during which the screen may be destroyed. The
    // guarded pointer then turns null, where the raw one would dangle.
    QPointer<QWidget> alive(screen);
    const StockHistoryDays initial =
        filter.customDays.value_or(defaultCustomDays(now.toLocalTime().date()));
    // Going through the provider allows another picker with the same signature to be used in place
    // of the dialog.
    const std::optional<StockHistoryDays> picked =
        container.read(stockDateRangePickerProvider)(screen, initial, textsFor(screen));
    if (!alive || !isMounted(alive)) return std::nullopt;
    return picked;
}

QDate firstPickableDay() { return QDate(2020, 1, 1); }
// Counts from the year alone: any day in 2026 gives 1 January 2028.
QDate lastPickableDay(const QDate& today) { return QDate(today.year() + 2, 1, 1); }

// Blocks until the dialog closes. The dialog lives on the stack and owns its widgets, so the
// chosen days must be read from the calendars before this function returns.
std::optional<StockHistoryDays> pickStockHistoryDays(QWidget* parent,
                                                     const StockHistoryDays& initial,
                                                     const AppLocalizations& t) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("stockDateRangePicker"));
    dialog.setWindowTitle(t.selectCustomDateRange());
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(t.selectCustomDateRange(), &dialog));
    auto* row = new QHBoxLayout;
    QCalendarWidget* calendars[2];
    const QDate days[] = {initial.first, initial.last};
    for (int i = 0; i < 2; ++i) {
        calendars[i] = new QCalendarWidget(&dialog);
        // The range applies to both calendars, and a starting day outside it is moved to the
        // nearest end.
        calendars[i]->setDateRange(firstPickableDay(), lastPickableDay(QDate::currentDate()));
        calendars[i]->setSelectedDate(days[i]);
        row->addWidget(calendars[i]);
    }
    column->addLayout(row);
    auto* cancel = new QPushButton(t.cancel(), &dialog);
    cancel->setObjectName(QStringLiteral("stockRangeCancel"));
    auto* apply = new QPushButton(t.apply(), &dialog);
    apply->setObjectName(QStringLiteral("stockRangeApply"));
    apply->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addLayout(makeDialogActions(cancel, apply));
    // Closing the window or pressing Escape counts as cancelling, just like the cancel button.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QDate first = calendars[0]->selectedDate();
    QDate last = calendars[1]->selectedDate();
    // The two calendars do not limit each other, so the days may come in reverse order. Picking
    // the 20th on the left and the 5th on the right returns the 5th to the 20th; the same day
    // twice gives a range of one day.
    if (last < first) std::swap(first, last);
    return StockHistoryDays{first, last};
}

const Provider<StockDateRangePicker> stockDateRangePickerProvider(
    QStringLiteral("stockDateRangePickerProvider"),
    [](Ref&) { return StockDateRangePicker(pickStockHistoryDays); });

// Both label addresses are written without a check, so neither may be null. The panel owns the
// labels, and the pointers handed back are good only while it exists. The labels take the panel's
// object name with Title or Text added.
QWidget* makeStockNoticePanel(const AppTheme& theme, AppIcon icon, const QColor& iconColor,
                              QLabel** title, QLabel** text, const QString& objectName,
                              QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    auto* column = new QVBoxLayout(panel);
    // Paired with the equal stretch at the end, this centres the icon and texts vertically.
    column->addStretch(1);
    column->addWidget(iconLabel(icon, iconColor, 48, panel), 0, Qt::AlignHCenter);
    *title = makeLabel(theme, QString(), theme.textTheme.titleMedium, panel);
    (*title)->setObjectName(objectName + QStringLiteral("Title"));
    (*title)->setFont(fontOf(theme.textTheme.titleMedium, true));
    (*title)->setAlignment(Qt::AlignCenter);
    column->addWidget(*title);
    *text = makeLabel(theme, QString(), theme.textTheme.bodyMedium, panel, Tone::muted);
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    (*text)->setAlignment(Qt::AlignCenter);
    (*text)->setWordWrap(true);
    column->addWidget(*text);
    column->addStretch(1);
    return panel;
}
