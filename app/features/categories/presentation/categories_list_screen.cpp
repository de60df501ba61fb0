/*
 * Shows the current business's categories as sorted cards, with dialogs to add, edit and delete
 * them. The business id decides which categories are followed; when they change, showBody sorts
 * them into sorted_, relayout chooses the side panel, margins and columns from the width, and
 * rebuildCards makes the cards afresh. The edit and delete dialogs write through the repository
 * and report the result, but leave sorted_ alone: showBody is the one place that fills it.
 */
#include "features/categories/presentation/categories_list_screen.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/state/listen_into.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/domain/category_order.h"
#include "features/categories/presentation/category_icon_picker.h"
#include "features/categories/presentation/new_category_dialog.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/catalogue_icons.h"
#include "shared/category_icon.h"
#include "shared/circular_progress_indicator.h"
#include "shared/count_pill.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// A square with the icon centred in it. The corner radius is a quarter of the size in whole
// pixels: 36 gives 9, 46 gives 11.
QLabel* iconTile(const AppTheme& theme, const QIcon& icon, int size, int iconSize,
                 QWidget* parent) {
    const AppColorScheme& c = theme.colorScheme;
    auto* tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon.pixmap(iconSize, iconSize));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg(c.primaryContainer.name())
                            .arg(size / 4));
    return tile;
}

QIcon categoryIconIn(const QString& key, const QColor& color) {
    return appIcon(categoryAppIcon(key), color, 24);
}

// A modal question with its own buttons, answered through `done` (none when dismissed).
QDialog* makeDialog(const AppTheme& theme, QWidget* parent, const QString& title, QWidget** body) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    // Must stay a QVBoxLayout: dialogActions casts the dialog's layout back to that type to append
    // the buttons.
    auto* column = new QVBoxLayout(dialog);
    const AppTextTheme& text = theme.textTheme;
    QLabel* heading = makeLabel(theme, title, text.titleLarge, dialog);
    heading->setFont(fontOf(text.titleLarge, true));
    column->addWidget(heading);
    *body = new QWidget(dialog);
    // The body is handed back empty and without a layout; the caller installs its own.
    column->addWidget(*body, 1);
    return dialog;
}

// Answers the confirm button, so that a dialog whose Enter should confirm can make it the default.
QPushButton* dialogActions(QDialog* dialog, const QString& cancel, const QString& confirm,
                           const char* confirmName) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = new QPushButton(buttonLabel(cancel), dialog);
    no->setObjectName(QStringLiteral("dialogCancel"));
    setButtonVariant(no, AppButtonVariant::text);
    // Both buttons go through QDialog's own slots, so callers learn the answer from the result
    // code of finished.
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(no);
    auto* yes = new QPushButton(buttonLabel(confirm), dialog);
    yes->setObjectName(QString::fromLatin1(confirmName));
    setButtonVariant(yes, AppButtonVariant::filled);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(yes);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    return yes;
}

}  // namespace

CategoriesListScreen::CategoriesListScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("categories"), parent), container_(container) {
    setObjectName(QStringLiteral("categoriesListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    barTile_ =
        iconTile(theme, catalogueIcon(CatalogueIcon::category, c.primary, 20), 36, 20, page());
    page()->setTitleIcon(barTile_);
    add_ = page()->floatingButton();
    add_->setObjectName(QStringLiteral("categoriesAddButton"));
    add_->setIcon(catalogueIcon(CatalogueIcon::add, c.onPrimary, 22));
    connect(add_, &QPushButton::clicked, this, [this] {
        // Without a current business there is nothing to add a category to, so the click does
        // nothing.
        if (businessId()) showNewCategoryDialog(container_, *businessId(), this, {});
    });
    // Has to come before the flow is set up, because the callbacks below write to labels and
    // layouts created here.
    setContent(buildContent(theme));

    refreshOn(effectiveBusinessIdProvider);
    // The first callback derives the gate from the current business and the second sets the texts.
    // The third points categories_ at the business, with showBody to run on its changes; the last
    // one draws the body on request.
    setFlow({
        [this] { return ListGate::forBusiness(container_.read(effectiveBusinessIdProvider)); },
        [this](const AppLocalizations& t) { retranslate(t); },
        [this](const std::optional<QString>& id) {
            categories_.follow(container_, id, [this] { showBody(); });
        },
        [this] { showBody(); },
    });
}

// The side panel beside the cards, or the empty state in their place.
QWidget* CategoriesListScreen::buildContent(const AppTheme& theme) {
    const AppColorScheme& c = theme.colorScheme;
    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setSpacing(16);
    side_ = new QFrame(content_);
    side_->setObjectName(QStringLiteral("categoriesSidePanel"));
    markAsCard(side_);
    {
        auto* panel = new QVBoxLayout(side_);
        panel->setContentsMargins(20, 20, 20, 20);
        panel->setSpacing(10);
        // The labels made in this function start empty; retranslate fills the headings and lines,
        // and showBody fills the count.
        panel->addWidget(
            iconTile(theme, catalogueIcon(CatalogueIcon::folder, c.primary, 28), 52, 28, side_));
        sideHeading_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, side_);
        QFont font = fontOf(theme.textTheme.headlineSmall, true);
        font.setWeight(QFont::Black);
        sideHeading_->setFont(font);
        panel->addWidget(sideHeading_);
        sideLine_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, side_, Tone::muted);
        sideLine_->setWordWrap(true);
        panel->addWidget(sideLine_);
        sideCount_ = makeCountPill(theme, QStringLiteral("categoriesCount"), side_);
        panel->addWidget(sideCount_, 0, Qt::AlignLeft);
        panel->addStretch();
    }
    // Aligned to the top, so the panel keeps its natural height beside a long list instead of
    // stretching down with it.
    row->addWidget(side_, 0, Qt::AlignTop);
    // Holds the empty state and the scrolling cards; relayout switches between them by whether
    // sorted_ is empty.
    rightStack_ = new QStackedWidget(content_);
    empty_ = new QWidget(rightStack_);
    empty_->setObjectName(QStringLiteral("categoriesEmpty"));
    {
        auto* layout = new QVBoxLayout(empty_);
        layout->addStretch();
        layout->addWidget(
            iconTile(theme, catalogueIcon(CatalogueIcon::category, c.primary, 36), 72, 36, empty_),
            0, Qt::AlignHCenter);
        emptyHeading_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, empty_);
        emptyHeading_->setFont(fontOf(theme.textTheme.titleMedium, true));
        emptyHeading_->setAlignment(Qt::AlignCenter);
        layout->addWidget(emptyHeading_);
        emptyLine_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, empty_, Tone::muted);
        emptyLine_->setAlignment(Qt::AlignCenter);
        layout->addWidget(emptyLine_);
        layout->addStretch();
    }
    rightStack_->addWidget(empty_);
    scroll_ = new QScrollArea(rightStack_);
    scroll_->setObjectName(QStringLiteral("categoriesScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the card container take the viewport's width, so the cards grow and shrink with the
    // window.
    scroll_->setWidgetResizable(true);
    cards_ = new QWidget(scroll_);
    cardsLayout_ = new QGridLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 72);
    scroll_->setWidget(cards_);
    rightStack_->addWidget(scroll_);
    row->addWidget(rightStack_, 1);
    return content_;
}

// Sets only the fixed texts. The count and the card texts are made in showBody and rebuildCards,
// so they take on a new language when those run.
void CategoriesListScreen::retranslate(const AppLocalizations& t) {
    page()->setTitle(t.categories());
    // Kept in a member because relayout hides the subtitle on narrow widths and needs the text to
    // bring it back.
    subtitle_ = t.createCategoriesToOrganizeProducts();
    // The limit of 600 must match the one in relayout, or the subtitle would change with the next
    // resize.
    page()->setSubtitle(width() >= 600 ? subtitle_ : QString());
    add_->setText(buttonLabel(t.addCategory()));
    add_->setToolTip(t.addCategory());
    sideHeading_->setText(t.categories());
    sideLine_->setText(subtitle_);
    emptyHeading_->setText(t.noCategoriesYet());
    emptyLine_->setText(subtitle_);
}

void CategoriesListScreen::showBody() {
    if (!businessId()) return;
    const AppLocalizations& t = textsFor(this);
    // A false result means something other than the list is on display. The method then stops,
    // with sorted_ still holding the previous list, and the value is not unwrapped below.
    if (!showState(
            categories_.value(),
            [&t](const QString& error) { return t.couldNotLoadCategories(error); },
            categories_.retry(container_), QStringLiteral("categoriesLoadError"))) {
        return;
    }
    // Sorts a copy; the followed value keeps its storage order.
    sorted_ = category_order::sortedByName(categories_.value().value());
    sideCount_->setText(QString::number(sorted_.size()) + QLatin1Char(' ') + t.categories());
    showContent();
    // Needed even when the width is unchanged, since this is what rebuilds the cards from the new
    // list.
    relayout();
}

// Throws away all cards and builds new ones from sorted_, laid out in columns_ columns, so there
// is no matching of old cards to new data.
void CategoriesListScreen::rebuildCards() {
    const AppLocalizations& t = textsFor(this);
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    // takeAt hands over the layout item, which must be deleted here; deleting the item does not
    // delete its widget.
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (item->widget()) {
            // Deletion waits for the event loop, so a card whose own event led here is not
            // destroyed in the middle of it. Hiding takes it off the screen at once.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // 78 at normal text size, up to 102 for larger text.
    const qreal scale = std::clamp(QFontInfo(font()).pixelSize() / 14.0 - 1.0, 0.0, 1.0);
    // Text of 14 pixels gives scale 0 and height 78, 21 pixels gives 0.5 and 90, and from 28
    // pixels on the scale stays at 1 and the height at 102.
    const int cardHeight = int(78 + 24 * scale);
    int i = 0;
    for (const CategoryEntity& category : sorted_) {
        auto* card = new QFrame(cards_);
        card->setObjectName(QStringLiteral("categoryCard"));
        // Ties the card to its category: eventFilter reads this property to find what was clicked.
        card->setProperty("categoryId", category.id);
        markAsCard(card);
        // Cards side by side need one common height; in a single column each card takes the height
        // its content asks for.
        if (columns_ == 2) card->setFixedHeight(cardHeight);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 8, 12);
        row->setSpacing(12);
        row->addWidget(iconTile(theme, categoryIconIn(category.iconName, c.primary), 46, 24, card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // One line: a long name ends in an ellipsis rather than running under the buttons.
        auto* name = new ElidedLabel(card);
        name->setObjectName(QStringLiteral("categoryCardName"));
        name->setFont(fontOf(theme.textTheme.titleSmall, true));
        name->setText(category.name);
        setTone(name, Tone::normal, theme);
        // A small minimum lets the layout squeeze the name, so that the buttons keep their room on
        // a narrow card.
        name->setMinimumWidth(10);
        texts->addWidget(name);
        texts->addWidget(makeLabel(theme, t.createdOn(formatDate(category.createdAt)),
                                   theme.textTheme.bodySmall, card, Tone::muted));
        row->addLayout(texts, 1);
        auto* edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("categoryRename"));
        edit->setAutoRaise(true);
        edit->setIcon(catalogueIcon(CatalogueIcon::edit, c.onSurfaceVariant, 20));
        edit->setToolTip(t.rename());
        edit->setAccessibleName(t.rename());
        // Captures a copy: sorted_ is replaced when the list changes, and a reference into it
        // would dangle.
        connect(edit, &QToolButton::clicked, this, [this, category] { editCategory(category); });
        row->addWidget(edit);
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("categoryDelete"));
        remove->setAutoRaise(true);
        remove->setIcon(catalogueIcon(CatalogueIcon::remove, c.error, 20));
        remove->setToolTip(t.delete_());
        remove->setAccessibleName(t.delete_());
        connect(remove, &QToolButton::clicked, this, [this, category] { confirmDelete(category); });
        row->addWidget(remove);
        // Makes the whole card clickable. The two buttons handle their own clicks, so pressing
        // delete does not open the edit dialog as well.
        card->installEventFilter(this);
        // Fills row by row: with two columns, card 3 lands in row 1, column 1; with one column it
        // lands in row 3.
        cardsLayout_->addWidget(card, i / columns_, i % columns_);
        ++i;
    }
    cardsLayout_->setRowStretch(cardsLayout_->rowCount(), 1);
}

// Applies everything that depends on the width, then rebuilds the cards. From 600 the title tile
// and subtitle show, from 900 the side panel, and from 1200 that panel is 360 wide instead of 300.
void CategoriesListScreen::relayout() {
    const int w = width();
    const QMargins pad = screenPadding(w);
    sidePanel_ = w >= 900;
    barTile_->setVisible(w >= 600);
    page()->setSubtitle(w >= 600 ? subtitle_ : QString());
    auto* row = static_cast<QHBoxLayout*>(content_->layout());
    side_->setVisible(sidePanel_);
    int right = w;
    if (sidePanel_) {
        const int panel = w >= 1200 ? 360 : 300;
        side_->setFixedWidth(panel);
        // The panel and cards together take at most 1440 and are centred. For a width of 1600 and
        // side paddings of 24, inner is 1440 and both margins become 80.
        const int inner = std::min(1440, w - pad.left() - pad.right());
        const int side = std::max(pad.left(), (w - inner) / 2);
        row->setContentsMargins(side, pad.top(), std::max(pad.right(), w - side - inner), 16);
        // What is left for the cards after the panel and the row spacing of 16, which must match
        // the spacing set in buildContent. In the example above, 1440 - 360 - 16 = 1064.
        right = inner - panel - 16;
    } else {
        // Without the panel the padding moves from the row to the card grid, so the scroll area
        // itself reaches the edges of the screen.
        row->setContentsMargins(0, 0, 0, 0);
        cardsLayout_->setContentsMargins(pad.left(), 8, pad.right(), 72);
    }
    if (sidePanel_) cardsLayout_->setContentsMargins(0, 0, 0, 72);
    // Two columns need both the panel and 760 pixels beside it. At a width of 1000 with paddings
    // of 24 the cards get 952 - 300 - 16 = 636, so they stay in one column.
    const int columns = sidePanel_ && right >= 760 ? 2 : 1;
    const int spacing = columns == 2 ? 12 : 10;
    cardsLayout_->setHorizontalSpacing(12);
    cardsLayout_->setVerticalSpacing(spacing);
    rightStack_->setCurrentWidget(sorted_.empty() ? empty_ : static_cast<QWidget*>(scroll_));
    // Must be set before the cards are rebuilt, which divides by it to place them.
    columns_ = columns;
    rebuildCards();
}

void CategoriesListScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    // While another page is in view, such as an error, the cards are left alone; showBody lays
    // them out again when the list returns.
    if (currentBodyPage() == content_) relayout();
}

// Opens the edit dialog on a left-button release over a card, and consumes that event. The id is
// looked up in the current sorted_, so a card whose category has since gone from the list does
// nothing. Other events pass on to the base class.
bool CategoriesListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QString id = watched->property("categoryId").toString();
        for (const CategoryEntity& category : sorted_) {
            if (category.id == id) {
                editCategory(category);
                return true;
            }
        }
    }
    return ListPage::eventFilter(watched, event);
}

// The names in display order. They come from sorted_, so they remain the last loaded ones while an
// error is shown.
QStringList CategoriesListScreen::cardNames() const {
    QStringList names;
    for (const CategoryEntity& category : sorted_) names << category.name;
    return names;
}

bool CategoriesListScreen::showsSidePanel() const { return sidePanel_; }
// Zero stands for a hidden panel, whose widget would still report its old width.
int CategoriesListScreen::sidePanelWidth() const { return sidePanel_ ? side_->width() : 0; }

// Uses the local calendar day, so 23:30 UTC shows as the next day in a zone two hours ahead. Month
// and day are padded to two digits, so that 3 becomes 03.
QString CategoriesListScreen::formatDate(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Edits the name and icon in a dialog that works on copies. Nothing is written until it is
// accepted with a name that is not blank and a real change; the outcome is then reported in a
// snack bar.
void CategoriesListScreen::editCategory(const CategoryEntity& category) {
    const AppLocalizations& t = textsFor(this);
    const AppTextTheme text = container_.read(appThemeProvider).textTheme;
    QWidget* body = nullptr;
    QDialog* dialog =
        makeDialog(container_.read(appThemeProvider), this, t.renameCategory(), &body);
    dialog->setObjectName(QStringLiteral("renameCategoryDialog"));
    body->setFixedWidth(400);
    auto* fields = new QVBoxLayout(body);
    fields->addWidget(
        makeLabel(container_.read(appThemeProvider), t.name(), text.labelLarge, body, Tone::muted));
    auto* name = new QLineEdit(category.name, body);
    name->setObjectName(QStringLiteral("renameField"));
    name->setMinimumHeight(40);
    fields->addWidget(name);
    fields->addSpacing(20);
    // Shared between the picker's callback, which overwrites it on each choice, and the finished
    // handler, which reads the last choice.
    auto icon = std::make_shared<QString>(category.iconName);
    // The picker holds no selection: the dialog passes each choice back in.
    auto holder = std::make_shared<CategoryIconPicker*>(nullptr);
    // The callback needs the picker, which does not exist yet while its arguments are made. It
    // reaches it through holder, filled just after construction, and the null check covers a call
    // before that.
    auto* shown = new CategoryIconPicker(
        container_.read(appThemeProvider), category.iconName,
        [icon, holder](const QString& key) {
            *icon = key;
            if (*holder) (*holder)->setSelectedKey(key);
        },
        t.categoryIcon(), body);
    *holder = shown;
    fields->addWidget(shown);
    // Enter in the name saves, as the button does; without a default it fell to Cancel.
    dialogActions(dialog, t.cancel(), t.save(), "renameSave")->setDefault(true);
    name->setFocus();
    dialog_ = dialog;
    QPointer<CategoriesListScreen> guard(this);
    // The handler can still read the name field: finished is emitted while the dialog exists, and
    // delete-on-close takes effect later.
    connect(dialog, &QDialog::finished, this, [guard, dialog, name, icon, category](int result) {
        if (!guard) return;
        // Cleared for every outcome, before any early return, so that dialog_ does not keep
        // pointing at a dialog about to be deleted.
        guard->dialog_ = nullptr;
        if (result != QDialog::Accepted) return;
        // Surrounding spaces are dropped first, so a name of spaces alone counts as empty. The
        // dialog has closed by then, and the category keeps its old name and icon.
        const QString newName = name->text().trimmed();
        if (newName.isEmpty()) return;
        // An unchanged category is not written, since an update would mark the row as pending for
        // the sync.
        if (newName == category.name && *icon == category.iconName) return;
        // Starts from the full entity because update rewrites the whole row; the id, business and
        // creation time must go along unchanged.
        CategoryEntity next = category;
        next.name = newName;
        next.iconName = *icon;
        const QFuture<void> write = futureOf(
            [&] { return guard->container_.read(categoryRepositoryProvider)->update(next); });
        whenFinished(write, guard.data(), [guard](QFuture<void> done) {
            // The screen may have been closed while the write was running, so the guard is checked
            // again before it is used.
            if (!guard) return;
            try {
                // The future is already finished, so this does not block. It is called to rethrow
                // a stored exception, such as the repository's "Category not found", into the
                // catch below.
                done.waitForFinished();
                AppSnackBar::success(guard, guard->container_, textsFor(guard).categoryUpdated());
            } catch (...) {
                AppSnackBar::error(
                    guard, guard->container_,
                    textsFor(guard).updateFailed(userFacingErrorText(std::current_exception())));
            }
        });
    });
    dialog->open();
}

// Asks before deleting and writes only on acceptance. It follows the same pattern as editCategory:
// a guarded handler, then a guarded report when the write ends.
void CategoriesListScreen::confirmDelete(const CategoryEntity& category) {
    const AppLocalizations& t = textsFor(this);
    QWidget* body = nullptr;
    QDialog* dialog =
        makeDialog(container_.read(appThemeProvider), this, t.deleteCategory(), &body);
    dialog->setObjectName(QStringLiteral("deleteCategoryDialog"));
    auto* layout = new QVBoxLayout(body);
    QLabel* text =
        makeLabel(container_.read(appThemeProvider), t.deleteCategoryDescription(category.name),
                  container_.read(appThemeProvider).textTheme.bodyMedium, body);
    text->setWordWrap(true);
    // The text contains a name typed by the user; as plain text, a name like "<b>" shows literally
    // instead of being taken for markup.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    // The returned confirm button is not made the default here, so Enter does not trigger the
    // deletion the way it triggers saving in the edit dialog.
    dialogActions(dialog, t.cancel(), t.delete_(), "deleteConfirm");
    dialog_ = dialog;
    // The id is all the deletion needs, and the copy stays valid if the list changes while the
    // question is open.
    const QString id = category.id;
    QPointer<CategoriesListScreen> guard(this);
    connect(dialog, &QDialog::finished, this, [guard, id](int result) {
        if (!guard) return;
        guard->dialog_ = nullptr;
        if (result != QDialog::Accepted) return;
        const QFuture<void> write = futureOf(
            [&] { return guard->container_.read(categoryRepositoryProvider)->deleteCategory(id); });
        whenFinished(write, guard.data(), [guard](QFuture<void> done) {
            if (!guard) return;
            try {
                // As after an edit, this brings a failure of the write into the catch. The card
                // itself goes away when the followed categories change and showBody runs.
                done.waitForFinished();
                AppSnackBar::success(guard, guard->container_, textsFor(guard).categoryDeleted());
            } catch (...) {
                AppSnackBar::error(
                    guard, guard->container_,
                    textsFor(guard).deleteFailed(userFacingErrorText(std::current_exception())));
            }
        });
    });
    dialog->open();
}
