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
#include "shared/floating_action.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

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
    auto* column = new QVBoxLayout(dialog);
    const AppTextTheme& text = theme.textTheme;
    QLabel* heading = makeLabel(theme, title, text.titleLarge, dialog);
    heading->setFont(fontOf(text.titleLarge, true));
    column->addWidget(heading);
    *body = new QWidget(dialog);
    column->addWidget(*body, 1);
    return dialog;
}

QHBoxLayout* dialogActions(QDialog* dialog, const QString& cancel, const QString& confirm,
                           const char* confirmName) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = new QPushButton(buttonLabel(cancel), dialog);
    no->setObjectName(QStringLiteral("dialogCancel"));
    setButtonVariant(no, AppButtonVariant::text);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(no);
    auto* yes = new QPushButton(buttonLabel(confirm), dialog);
    yes->setObjectName(QString::fromLatin1(confirmName));
    setButtonVariant(yes, AppButtonVariant::filled);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(yes);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    return row;
}

}  // namespace

CategoriesListScreen::CategoriesListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("categoriesListScreen"));
    const AppLocalizations& t = textsFor(parent);
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);

    noBusiness_ = new QWidget(pages_);
    noBusiness_->setObjectName(QStringLiteral("categoriesNoBusiness"));
    {
        auto* layout = new QVBoxLayout(noBusiness_);
        QLabel* text =
            makeLabel(theme, t.noBusinessSelected(), theme.textTheme.bodyLarge, noBusiness_);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    pages_->addWidget(noBusiness_);

    main_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(main_);
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 4, 16, 4);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("categoriesBack"));
    back->setAutoRaise(true);
    back->setIcon(catalogueIcon(CatalogueIcon::back, c.onSurface, 22));
    back->setToolTip(t.back());
    connect(back, &QToolButton::clicked, this, &QWidget::close);
    barRow->addWidget(back);
    barTile_ = iconTile(theme, catalogueIcon(CatalogueIcon::category, c.primary, 20), 36, 20, bar);
    barRow->addWidget(barTile_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    QLabel* title = makeLabel(theme, t.categories(), theme.textTheme.titleLarge, bar);
    QFont heavy = fontOf(theme.textTheme.titleLarge, true);
    heavy.setWeight(QFont::Black);
    title->setFont(heavy);
    titles->addWidget(title);
    barSubtitle_ = makeLabel(theme, t.createCategoriesToOrganizeProducts(),
                             theme.textTheme.bodySmall, bar, Tone::muted);
    titles->addWidget(barSubtitle_);
    barRow->addLayout(titles, 1);
    column->addWidget(bar);

    body_ = new QStackedWidget(main_);
    loading_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loading_);
    errorHolder_ = new AppErrorHost(body_);
    body_->addWidget(errorHolder_);

    content_ = new QWidget(body_);
    auto* row = new QHBoxLayout(content_);
    row->setSpacing(16);
    side_ = new QFrame(content_);
    side_->setObjectName(QStringLiteral("categoriesSidePanel"));
    markAsCard(side_);
    {
        auto* panel = new QVBoxLayout(side_);
        panel->setContentsMargins(20, 20, 20, 20);
        panel->setSpacing(10);
        panel->addWidget(
            iconTile(theme, catalogueIcon(CatalogueIcon::folder, c.primary, 28), 52, 28, side_));
        QLabel* heading = makeLabel(theme, t.categories(), theme.textTheme.headlineSmall, side_);
        QFont font = fontOf(theme.textTheme.headlineSmall, true);
        font.setWeight(QFont::Black);
        heading->setFont(font);
        panel->addWidget(heading);
        QLabel* line = makeLabel(theme, t.createCategoriesToOrganizeProducts(),
                                 theme.textTheme.bodyMedium, side_, Tone::muted);
        line->setWordWrap(true);
        panel->addWidget(line);
        sideCount_ = makeCountPill(theme, QStringLiteral("categoriesCount"), side_);
        panel->addWidget(sideCount_, 0, Qt::AlignLeft);
        panel->addStretch();
    }
    row->addWidget(side_, 0, Qt::AlignTop);
    rightStack_ = new QStackedWidget(content_);
    empty_ = new QWidget(rightStack_);
    empty_->setObjectName(QStringLiteral("categoriesEmpty"));
    {
        auto* layout = new QVBoxLayout(empty_);
        layout->addStretch();
        layout->addWidget(
            iconTile(theme, catalogueIcon(CatalogueIcon::category, c.primary, 36), 72, 36, empty_),
            0, Qt::AlignHCenter);
        QLabel* heading =
            makeLabel(theme, t.noCategoriesYet(), theme.textTheme.titleMedium, empty_);
        heading->setFont(fontOf(theme.textTheme.titleMedium, true));
        heading->setAlignment(Qt::AlignCenter);
        layout->addWidget(heading);
        QLabel* line = makeLabel(theme, t.createCategoriesToOrganizeProducts(),
                                 theme.textTheme.bodyMedium, empty_, Tone::muted);
        line->setAlignment(Qt::AlignCenter);
        layout->addWidget(line);
        layout->addStretch();
    }
    rightStack_->addWidget(empty_);
    scroll_ = new QScrollArea(rightStack_);
    scroll_->setObjectName(QStringLiteral("categoriesScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    cards_ = new QWidget(scroll_);
    cardsLayout_ = new QGridLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 72);
    scroll_->setWidget(cards_);
    rightStack_->addWidget(scroll_);
    row->addWidget(rightStack_, 1);
    body_->addWidget(content_);
    column->addWidget(body_, 1);
    pages_->addWidget(main_);

    add_ = new QPushButton(catalogueIcon(CatalogueIcon::add, c.onPrimary, 22),
                           buttonLabel(t.addCategory()), main_);
    add_->setObjectName(QStringLiteral("categoriesAddButton"));
    add_->setToolTip(t.addCategory());
    setButtonVariant(add_, AppButtonVariant::filled);
    add_->setMinimumHeight(52);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (businessId_) showNewCategoryDialog(container_, *businessId_, this, {});
    });

    businessSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { subscribe(); });
    subscribe();
}

void CategoriesListScreen::subscribe() {
    const std::optional<QString> id = container_.read(effectiveBusinessIdProvider);
    if (id != businessId_) {
        businessId_ = id;
        categoriesSubscription_ = {};
        categories_ = AsyncValue<std::vector<CategoryEntity>>::loading();
        if (id) {
            const auto& provider = categoriesForBusinessProvider(*id);
            categoriesSubscription_ =
                listenInto(container_, provider, categories_, [this] { refresh(); });
        }
    }
    refresh();
}

void CategoriesListScreen::refresh() {
    if (!businessId_) {
        pages_->setCurrentWidget(noBusiness_);
        return;
    }
    pages_->setCurrentWidget(main_);
    const AppLocalizations& t = textsFor(this);
    if (categories_.hasError() && !categories_.isLoading()) {
        const QString id = *businessId_;
        errorHolder_->showError(
            container_.read(appThemeProvider),
            t.couldNotLoadCategories(userFacingErrorText(categories_.error())),
            [this, id] { container_.invalidate(categoriesForBusinessProvider(id)); },
            QStringLiteral("categoriesLoadError"));
        body_->setCurrentWidget(errorHolder_);
        placeFab();
        return;
    }
    if (!categories_.hasValue()) {
        body_->setCurrentWidget(loading_);
        placeFab();
        return;
    }
    sorted_ = category_order::sortedByName(categories_.value());
    sideCount_->setText(QString::number(sorted_.size()) + QLatin1Char(' ') + t.categories());
    body_->setCurrentWidget(content_);
    relayout();
}

void CategoriesListScreen::rebuildCards() {
    const AppLocalizations& t = textsFor(this);
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // 78 at normal text size, up to 102 for larger text.
    const qreal scale = std::clamp(QFontInfo(font()).pixelSize() / 14.0 - 1.0, 0.0, 1.0);
    const int cardHeight = int(78 + 24 * scale);
    int i = 0;
    for (const CategoryEntity& category : sorted_) {
        auto* card = new QFrame(cards_);
        card->setObjectName(QStringLiteral("categoryCard"));
        card->setProperty("categoryId", category.id);
        markAsCard(card);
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
        card->installEventFilter(this);
        cardsLayout_->addWidget(card, i / columns_, i % columns_);
        ++i;
    }
    cardsLayout_->setRowStretch(cardsLayout_->rowCount(), 1);
}

void CategoriesListScreen::relayout() {
    const int w = width();
    const QMargins pad = screenPadding(w);
    sidePanel_ = w >= 900;
    barTile_->setVisible(w >= 600);
    barSubtitle_->setVisible(w >= 600);
    auto* row = static_cast<QHBoxLayout*>(content_->layout());
    side_->setVisible(sidePanel_);
    int right = w;
    if (sidePanel_) {
        const int panel = w >= 1200 ? 360 : 300;
        side_->setFixedWidth(panel);
        const int inner = std::min(1440, w - pad.left() - pad.right());
        const int side = std::max(pad.left(), (w - inner) / 2);
        row->setContentsMargins(side, pad.top(), std::max(pad.right(), w - side - inner), 16);
        right = inner - panel - 16;
    } else {
        row->setContentsMargins(0, 0, 0, 0);
        cardsLayout_->setContentsMargins(pad.left(), 8, pad.right(), 72);
    }
    if (sidePanel_) cardsLayout_->setContentsMargins(0, 0, 0, 72);
    const int columns = sidePanel_ && right >= 760 ? 2 : 1;
    const int spacing = columns == 2 ? 12 : 10;
    cardsLayout_->setHorizontalSpacing(12);
    cardsLayout_->setVerticalSpacing(spacing);
    rightStack_->setCurrentWidget(sorted_.empty() ? empty_ : static_cast<QWidget*>(scroll_));
    columns_ = columns;
    rebuildCards();
    placeFab();
}

void CategoriesListScreen::placeFab() { placeFloatingAction(add_, main_); }

void CategoriesListScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) placeFab();
}

void CategoriesListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (body_->currentWidget() == content_) {
        relayout();
    } else {
        placeFab();
    }
}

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
    return QWidget::eventFilter(watched, event);
}

QStringList CategoriesListScreen::cardNames() const {
    QStringList names;
    for (const CategoryEntity& category : sorted_) names << category.name;
    return names;
}

bool CategoriesListScreen::showsSidePanel() const { return sidePanel_; }
int CategoriesListScreen::sidePanelWidth() const { return sidePanel_ ? side_->width() : 0; }

QString CategoriesListScreen::formatDate(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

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
    auto icon = std::make_shared<QString>(category.iconName);
    // The picker holds no selection: the dialog passes each choice back in.
    auto holder = std::make_shared<CategoryIconPicker*>(nullptr);
    auto* shown = new CategoryIconPicker(
        container_.read(appThemeProvider), category.iconName,
        [icon, holder](const QString& key) {
            *icon = key;
            if (*holder) (*holder)->setSelectedKey(key);
        },
        t.categoryIcon(), body);
    *holder = shown;
    fields->addWidget(shown);
    dialogActions(dialog, t.cancel(), t.save(), "renameSave");
    name->setFocus();
    dialog_ = dialog;
    QPointer<CategoriesListScreen> guard(this);
    connect(dialog, &QDialog::finished, this, [guard, dialog, name, icon, category](int result) {
        if (!guard) return;
        guard->dialog_ = nullptr;
        if (result != QDialog::Accepted) return;
        const QString newName = name->text().trimmed();
        if (newName.isEmpty()) return;
        if (newName == category.name && *icon == category.iconName) return;
        CategoryEntity next = category;
        next.name = newName;
        next.iconName = *icon;
        const QFuture<void> write = futureOf(
            [&] { return guard->container_.read(categoryRepositoryProvider)->update(next); });
        whenFinished(write, guard.data(), [guard](QFuture<void> done) {
            if (!guard) return;
            try {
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
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    dialogActions(dialog, t.cancel(), t.delete_(), "deleteConfirm");
    dialog_ = dialog;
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
