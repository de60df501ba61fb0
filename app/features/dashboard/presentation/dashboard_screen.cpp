/*
 * Builds the dashboard's widgets once and afterwards refills them from DashboardPresenter. The
 * constructor lays out two pages, a notice for when no business is chosen and the dashboard
 * proper, then connects signals and calls restyle() and refresh(). refresh() picks the page and
 * passes on to refreshBusinessBar() and refreshBody(), which each switch a stack between loading,
 * error and content. Tiles are rebuilt by rebuildSections() when their texts differ from
 * sectionsSignature_, and relayoutByWindow() places them by window width. Taps on tiles go through
 * open(), which uses the screen factories in destinations_ or falls back to a placeholder page.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_theme_switch.h"
#include "shared/circular_progress_indicator.h"
#include "shared/layout_start_text.h"
#include "shared/placeholder_page.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

constexpr int kStatGap = 12;

QLabel* iconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    return label;
}

// Builds a style sheet colour with its own opacity, which QColor::name() would leave out. Pure red
// at 0.45 becomes rgba(255,0,0,0.45); the alpha stored in the colour is ignored.
QString rgba(const QColor& color, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// Empties a layout so it can be filled again, nested layouts included. takeAt(0) hands over the
// item, so it is deleted here, but that does not delete its widget, which goes by deleteLater(). A
// widget whose own signal led to the rebuild thus lives until control is back in the event loop.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

// Creates the labels without text; show() fills them in and restyle() adds the frame, tint and
// icon. The style sheet in restyle() selects by the object name set here, so the two must stay the
// same.
DashboardStatCard::DashboardStatCard(const AppTheme& theme, AppIcon icon, QWidget* parent)
    : QFrame(parent), theme_(theme), icon_(icon) {
    setObjectName(QStringLiteral("dashboardStatCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* top = new QHBoxLayout();
    title_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, this, Tone::muted);
    top->addWidget(title_, 1);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(34, 34);
    iconLabel_->setAlignment(Qt::AlignCenter);
    top->addWidget(iconLabel_);
    column->addLayout(top);
    alignByLayoutDirection(title_);
    value_ = makeLabel(theme, QString(), theme.textTheme.headlineMedium, this);
    QFont valueFont = fontOf(theme.textTheme.headlineMedium, true);
    // Figures of one width, so the value does not jump as it changes.
    valueFont.setStyleHint(QFont::Monospace);
    value_->setFont(valueFont);
    value_->setObjectName(QStringLiteral("dashboardStatValue"));
    column->addWidget(value_);
    caption_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    column->addWidget(caption_);
    // A figure or an amount starts where the Arabic title above it starts.
    alignByLayoutDirection(value_);
    alignByLayoutDirection(caption_);
    column->addStretch(1);
}

void DashboardStatCard::show(const DashboardStatCardData& data) {
    title_->setText(data.title);
    value_->setText(data.value);
    caption_->setText(data.caption);
    // A mere change of figures skips the restyling. The pixmap test covers a card that was never
    // styled: its accent may already equal the incoming one, yet it has no icon.
    if (accent_ == data.accent && !iconLabel_->pixmap().isNull()) return;
    accent_ = data.accent;
    restyle();
}

void DashboardStatCard::setTheme(const AppTheme& theme) {
    theme_ = theme;
    restyle();
}

void DashboardStatCard::restyle() {
    const AppColorScheme& c = theme_.colorScheme;
    const Accent accent = accent_;
    QColor border = c.outlineVariant, tint = c.surfaceContainerHigh, icon = c.onSurfaceVariant;
    if (accent == Accent::primary) {
        border = c.primary;
        tint = c.primaryContainer;
        icon = c.primary;
    } else if (accent == Accent::warning) {
        border = c.error;
        tint = c.errorContainer;
        icon = c.error;
    }
    // The id selector keeps the border and background on the frame itself; without it the labels
    // inside would take them too.
    setStyleSheet(QStringLiteral("#dashboardStatCard { background: %1; border: 1px solid %2; "
                                 "border-radius: 20px; }")
                      .arg(c.surfaceContainerLowest.name(), rgba(border, 0.45)));
    iconLabel_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(rgba(tint, 0.8)));
    iconLabel_->setPixmap(appIcon(icon_, icon, 20).pixmap(20, 20));
}

QString DashboardStatCard::valueText() const { return value_->text(); }

// The icons go by position: cards 0 to 3 must match the order of DashboardPresenter::statCards(),
// since refreshBody() pairs them by index. The cards have no layout; relayout() sets their
// geometry, and the fixed vertical policy fits the height it works out from the width.
DashboardStatGrid::DashboardStatGrid(const AppTheme& theme, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardStatGrid"));
    for (AppIcon icon :
         {AppIcon::receipt, AppIcon::payments, AppIcon::inventory, AppIcon::warning}) {
        cards_.push_back(new DashboardStatCard(theme, icon, this));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardStatGrid::resizeEvent(QResizeEvent*) { relayout(); }

// A switch between left-to-right and right-to-left need not resize the grid, so the cards must be
// mirrored from here.
void DashboardStatGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

// Places the four cards in one column below 600 pixels, two below 900 and four from there on, then
// sets the grid's own height to match. At width 700 there are two columns: 688 pixels for cards,
// 344 each, but the height is taken from the capped 254, so 254 / 1.52 gives 167 and two rows need
// 2 * 167 + 12 = 346.
void DashboardStatGrid::relayout() {
    const int width = this->width();
    if (width < 600) {
        columns_ = 1;
        int y = 0;
        for (DashboardStatCard* card : cards_) {
            // Stacked cards take the height their content asks for, but at least 112, so four
            // short ones come to 4 * 112 + 3 * 12 = 484.
            const int h = std::max(card->sizeHint().height(), 112);
            card->setGeometry(0, y, width, h);
            y += h + kStatGap;
        }
        gridRect_ = QRect(0, 0, width, y - kStatGap);
    } else {
        columns_ = width < 900 ? 2 : 4;
        const double ratio = columns_ == 2 ? 1.52 : 1.55;
        // The row spans the card area, edge to edge with the sections below it; a wide card
        // keeps the height it has at a grid of 520 (two columns) or 1040 (four), not one that
        // grows with the window.
        const int widest = columns_ == 2 ? 520 : 1040;
        const int cardsWidth = width - kStatGap * (columns_ - 1);
        const int cardWidth = cardsWidth / columns_;
        const int shapeWidth = std::min(cardWidth, (widest - kStatGap * (columns_ - 1)) / columns_);
        const int cardHeight = int(std::lround(shapeWidth / ratio));
        const int rows = 4 / columns_;
        for (int i = 0; i < 4; ++i) {
            const int row = i / columns_, col = i % columns_;
            // The pixels left over by the division go one to a card, so the last ends at the edge.
            const int x = cardsWidth * col / columns_ + col * kStatGap;
            // With 1001 pixels and four columns 965 are shared out: the cards are 241, 241, 241
            // and 242 wide and the last ends at 1001. Taking both edges from the running total,
            // rather than adding up a rounded width, keeps the gaps at exactly 12.
            const int end = cardsWidth * (col + 1) / columns_ + col * kStatGap;
            const QRect place(x, row * (cardHeight + kStatGap), end - x, cardHeight);
            cards_[size_t(i)]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
        }
        gridRect_ = QRect(0, 0, width, rows * cardHeight + (rows - 1) * kStatGap);
    }
    // Setting the height resizes the widget and brings relayout() back through resizeEvent(); the
    // test stops that second pass from asking again.
    if (height() != gridRect_.height()) setFixedHeight(gridRect_.height());
}

// The data is kept for data(), where the screen reads the destination after a tap. Colours are set
// once here; after a theme change DashboardScreen builds new tiles instead.
DashboardTile::DashboardTile(const AppTheme& theme, const DashboardTileData& data, QWidget* parent)
    : QFrame(parent), data_(data) {
    setObjectName(QStringLiteral("dashboardTile"));
    setCursor(Qt::PointingHandCursor);
    const AppColorScheme& c = theme.colorScheme;
    setStyleSheet(QStringLiteral("#dashboardTile { background: %1; border: 1px solid %2; "
                                 "border-radius: 16px; } #dashboardTile:hover { background: %3; }")
                      .arg(c.surfaceContainerLowest.name(), c.outlineVariant.name(),
                           c.surfaceContainerLow.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);
    QLabel* icon = iconLabel(data.icon, c.onPrimaryContainer, 24, this);
    icon->setFixedSize(46, 46);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(c.primaryContainer.name()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = makeLabel(theme, data.title, theme.textTheme.titleSmall, this);
    title->setFont(fontOf(theme.textTheme.titleSmall, true));
    title->setObjectName(QStringLiteral("dashboardTileTitle"));
    texts->addWidget(title);
    QLabel* subtitle =
        makeLabel(theme, data.subtitle, theme.textTheme.bodySmall, this, Tone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // A Latin subtitle (the pairing code) stays beside its title at the start side.
    alignByLayoutDirection(title);
    alignByLayoutDirection(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(makeEndChevron(c.onSurfaceVariant, 20, this), 0, Qt::AlignVCenter);
}

void DashboardTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Dragging off the tile before letting go cancels the tap, and other buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) emit tapped();
}

// The order matters: the pages must exist before restyle() and refresh(), which use their widgets
// without null checks. The presenter has already emitted its first changed() while it was being
// made, so the closing refresh() is what draws the initial state.
DashboardScreen::DashboardScreen(ProviderContainer& container, DashboardDestinations destinations,
                                 QWidget* parent)
    : QWidget(parent),
      container_(container),
      destinations_(std::move(destinations)),
      presenter_(new DashboardPresenter(container, this)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);

    buildNoBusinessPage(theme);

    page_ = new QWidget(modes_);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppBar(theme, column);
    buildBusinessBar(theme, column);
    buildBody(theme, column);
    modes_->addWidget(page_);

    connect(presenter_, &DashboardPresenter::changed, this, &DashboardScreen::refresh);
    connect(presenter_, &DashboardPresenter::statsChanged, this, &DashboardScreen::refreshBody);
    connect(presenter_, &DashboardPresenter::businessesChanged, this,
            &DashboardScreen::refreshBusinessBar);
    onLanguageChanged(this, [this] {
        // Clearing the signature forces new tiles. It does not include section subtitles, so
        // comparing texts alone could miss part of a new language.
        sectionsSignature_.clear();
        refresh();
    });
    onThemeChanged(this, container_, [this](const AppTheme& next) {
        restyle(next);
        // The tile texts are the same in another theme, so without this the old tiles would stay
        // with the old colours.
        sectionsSignature_.clear();
        refresh();
    });
    restyle(theme);
    refresh();
}

void DashboardScreen::buildNoBusinessPage(const AppTheme& theme) {
    placeholder_ = new QWidget(modes_);
    placeholder_->setObjectName(QStringLiteral("dashboardNoBusiness"));
    auto* pc = new QVBoxLayout(placeholder_);
    pc->addStretch(1);
    placeholderIcon_ = new QLabel(placeholder_);
    placeholderIcon_->setFixedSize(88, 88);
    placeholderIcon_->setAlignment(Qt::AlignCenter);
    pc->addWidget(placeholderIcon_, 0, Qt::AlignHCenter);
    placeholderTitle_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, placeholder_);
    placeholderTitle_->setFont(fontOf(theme.textTheme.titleLarge, true));
    placeholderTitle_->setAlignment(Qt::AlignCenter);
    pc->addWidget(placeholderTitle_);
    placeholderText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, placeholder_, Tone::muted);
    placeholderText_->setAlignment(Qt::AlignCenter);
    placeholderText_->setWordWrap(true);
    pc->addWidget(placeholderText_);
    pc->addStretch(1);
    modes_->addWidget(placeholder_);
}

void DashboardScreen::buildAppBar(const AppTheme& theme, QVBoxLayout* column) {
    auto* appBar = new QWidget(page_);
    appBar->setObjectName(QStringLiteral("dashboardAppBar"));
    auto* barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(16, 10, 12, 10);
    barRow->setSpacing(12);
    barMark_ = new QLabel(appBar);
    barMark_->setFixedSize(36, 36);
    barMark_->setAlignment(Qt::AlignCenter);
    barRow->addWidget(barMark_);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    title_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, appBar);
    title_->setFont(fontOf(theme.textTheme.titleMedium, true));
    titles->addWidget(title_);
    subtitle_ = makeLabel(theme, QString(), theme.textTheme.labelSmall, appBar, Tone::muted);
    QFont spaced = subtitle_->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    subtitle_->setFont(spaced);
    titles->addWidget(subtitle_);
    // The Latin display name keeps to the start side under an Arabic title.
    alignByLayoutDirection(title_);
    alignByLayoutDirection(subtitle_);
    barRow->addLayout(titles, 1);
    if (destinations_.accountMenu) barRow->addWidget(destinations_.accountMenu(container_, appBar));
    column->addWidget(appBar);
}

// Builds a stack of four states for the business list: loading, error, empty and the selector.
// refreshBusinessBar() chooses among them. The widget around the stack carries the page margins,
// and relayoutByWindow() finds it as the stack's parent, so bar_ has to stay directly inside it.
void DashboardScreen::buildBusinessBar(const AppTheme& theme, QVBoxLayout* column) {
    bar_ = new QStackedWidget(page_);
    bar_->setObjectName(QStringLiteral("dashboardBusinessBar"));
    barLoading_ = new QWidget(bar_);
    auto* loadingRow = new QVBoxLayout(barLoading_);
    auto* progress = new QProgressBar(barLoading_);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    loadingRow->addWidget(progress);
    bar_->addWidget(barLoading_);
    barError_ = new QWidget(bar_);
    // The error page needs a layout from the start, because refreshBusinessBar() empties and fills
    // it through layout().
    new QVBoxLayout(barError_);
    bar_->addWidget(barError_);
    barEmpty_ = new QWidget(bar_);
    bar_->addWidget(barEmpty_);
    barSelector_ = new QWidget(bar_);
    auto* selectorBox = new QBoxLayout(QBoxLayout::LeftToRight, barSelector_);
    selectorBox->setContentsMargins(0, 0, 0, 0);
    selectorBox->setSpacing(12);
    auto* field = new QFrame(barSelector_);
    field->setObjectName(QStringLiteral("dashboardBusinessField"));
    businessField_ = field;
    auto* fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(14, 6, 10, 6);
    fieldColumn->setSpacing(2);
    selectorLabel_ = makeLabel(theme, QString(), theme.textTheme.labelSmall, field, Tone::muted);
    fieldColumn->addWidget(selectorLabel_);
    selector_ = new QComboBox(field);
    selector_->setObjectName(QStringLiteral("dashboardBusinessSelector"));
    // Sizes the box for a minimum of 8 characters instead of the longest name, so one long
    // business name cannot force the window wider.
    selector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selector_->setMinimumContentsLength(8);
    fieldColumn->addWidget(selector_);
    selectorBox->addWidget(field, 1, Qt::AlignBottom);
    addBusiness_ = new QPushButton(barSelector_);
    addBusiness_->setObjectName(QStringLiteral("dashboardAddBusiness"));
    setButtonVariant(addBusiness_, AppButtonVariant::tonal);
    selectorBox->addWidget(addBusiness_, 0, Qt::AlignBottom);
    bar_->addWidget(barSelector_);
    auto* barHost = new QWidget(page_);
    auto* barHostRow = new QVBoxLayout(barHost);
    barHostRow->setContentsMargins(16, 8, 16, 10);
    barHostRow->addWidget(bar_);
    column->addWidget(barHost);
    // activated comes from a choice by the user, not from setCurrentIndex(), so refilling the list
    // does not select a business. The id travels in the item data; picking the current business
    // again is dropped by selectBusiness().
    connect(selector_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index >= 0) presenter_->selectBusiness(selector_->itemData(index).toString());
    });
    connect(addBusiness_, &QPushButton::clicked, this, [this] {
        const int listed = selector_->count();
        if (listed > 0) {
            const std::optional<QString> current = presenter_->businessId();
            if (!current || current->isEmpty() || !isMounted(this)) return;
        }
        // This tile is not drawn. It gives open() a destination and a title, so the button takes
        // the same path as a tapped tile, including the placeholder when no screen is registered.
        DashboardTileData tile{AppIcon::addBusiness, textsFor(this).addBusiness(), QString(),
                               DashboardDestination::addBusiness};
        open(tile);
    });
}

// The pages go in as loading, error and content, and refreshBody() shows the content by index 2,
// so a page put in before it would break that switch. content_ has to exist before
// buildDebtBanner(), which makes the banner its child but leaves it to this method to place it
// under the gap.
void DashboardScreen::buildBody(const AppTheme& theme, QVBoxLayout* column) {
    body_ = new QStackedWidget(page_);
    loading_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loading_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget(scroll);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setSpacing(0);
    stats_ = new DashboardStatGrid(theme, content_);
    contentColumn->addWidget(stats_);
    buildDebtBanner(theme);
    // The gap above the banner belongs to the banner: without a debt the tiles' own gap of 28
    // follows the stat cards alone.
    bannerGap_ = new QWidget(content_);
    bannerGap_->setFixedHeight(16);
    contentColumn->addWidget(bannerGap_);
    contentColumn->addWidget(banner_);
    sectionsHost_ = new QWidget(content_);
    sectionsColumn_ = new QVBoxLayout(sectionsHost_);
    sectionsColumn_->setContentsMargins(0, 0, 0, 0);
    sectionsColumn_->setSpacing(0);
    contentColumn->addWidget(sectionsHost_);
    contentColumn->addStretch(1);
    scroll->setWidget(content_);
    body_->addWidget(scroll);
    column->addWidget(body_, 1);
}

void DashboardScreen::buildDebtBanner(const AppTheme& theme) {
    const AppColorScheme& c = theme.colorScheme;
    banner_ = new QFrame(content_);
    banner_->setObjectName(QStringLiteral("dashboardDebtBanner"));
    banner_->setCursor(Qt::PointingHandCursor);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(16, 14, 14, 14);
    bannerRow->setSpacing(14);
    bannerIcon_ = new QLabel(banner_);
    bannerIcon_->setFixedSize(44, 44);
    bannerIcon_->setAlignment(Qt::AlignCenter);
    bannerRow->addWidget(bannerIcon_);
    auto* bannerTexts = new QVBoxLayout();
    bannerTexts->setSpacing(2);
    bannerTitle_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, banner_);
    bannerTexts->addWidget(bannerTitle_);
    bannerAmount_ =
        makeLabel(theme, QString(), theme.textTheme.headlineSmall, banner_, Tone::error);
    bannerAmount_->setFont(fontOf(theme.textTheme.headlineSmall, true));
    bannerAmount_->setObjectName(QStringLiteral("dashboardDebtAmount"));
    bannerTexts->addWidget(bannerAmount_);
    bannerCaption_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, banner_, Tone::muted);
    bannerCaption_->setWordWrap(true);
    bannerTexts->addWidget(bannerCaption_);
    bannerRow->addLayout(bannerTexts, 1);
    for (QLabel* label : {bannerTitle_, bannerAmount_, bannerCaption_}) {
        alignByLayoutDirection(label);
    }
    bannerChevron_ = makeEndChevron(c.error, 22, banner_);
    bannerRow->addWidget(bannerChevron_);
    // A plain QFrame has no click signal, so eventFilter() watches the banner's mouse releases for
    // it.
    banner_->installEventFilter(this);
}

// Recolours the widgets that live as long as the screen, so all of them must already be built.
// Section tiles are not touched; the theme listener has them made anew. The loop counts on the
// grid holding four cards.
void DashboardScreen::restyle(const AppTheme& theme) {
    const AppColorScheme& c = theme.colorScheme;
    placeholderIcon_->setPixmap(appIcon(AppIcon::store, c.primary, 48).pixmap(48, 48));
    placeholderIcon_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 24px;").arg(c.primaryContainer.name()));
    barMark_->setPixmap(appIcon(AppIcon::dashboard, c.onPrimaryContainer, 20).pixmap(20, 20));
    barMark_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(c.primaryContainer.name()));
    businessField_->setStyleSheet(QStringLiteral("#dashboardBusinessField { background: %1; "
                                                 "border: 1px solid %2; border-radius: 16px; }")
                                      .arg(c.surfaceContainerLow.name(), c.outlineVariant.name()));
    addBusiness_->setIcon(appIcon(AppIcon::addBusiness, c.onSecondaryContainer, 20));
    banner_->setStyleSheet(
        QStringLiteral("#dashboardDebtBanner { background: %1; border-radius: 16px; }")
            .arg(rgba(c.errorContainer, 0.55)));
    bannerIcon_->setPixmap(appIcon(AppIcon::accountBalance, c.error, 24).pixmap(24, 24));
    bannerIcon_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(rgba(c.errorContainer, 0.9)));
    bannerChevron_->setColor(c.error);
    for (int i = 0; i < 4; ++i) stats_->card(i)->setTheme(theme);
}

bool DashboardScreen::isShowingPlaceholder() const {
    return modes_->currentWidget() == placeholder_;
}

// Sets the fixed texts again, since it also runs after a language change. The placeholder's texts
// come before the early return because that page needs them when no business is chosen; the other
// page catches up on the next refresh that has one.
void DashboardScreen::refresh() {
    const AppLocalizations& texts = textsFor(this);
    placeholderTitle_->setText(texts.noBusinessSelected());
    placeholderText_->setText(texts.chooseBusinessFromMenuToOpenDashboard());
    if (!presenter_->businessId()) {
        modes_->setCurrentWidget(placeholder_);
        return;
    }
    modes_->setCurrentWidget(page_);
    title_->setText(texts.dashboard());
    subtitle_->setText(presenter_->displayName());
    selectorLabel_->setText(texts.activeBusiness());
    selector_->setPlaceholderText(texts.select());
    addBusiness_->setText(texts.addBusiness());
    bannerTitle_->setText(texts.outstandingDebt());
    bannerCaption_->setText(texts.totalUnpaidPartialCreditBalancesTapToView());
    refreshBusinessBar();
    refreshBody();
}

// Shows the figures, an error with a retry or the loading page, in that order of preference. A
// state holding both a value and an error counts as having figures, so the error panel stays out
// of sight.
void DashboardScreen::refreshBody() {
    if (!presenter_->businessId()) return;
    const AppLocalizations& texts = textsFor(this);
    const AsyncValue<DashboardStats>& stats = presenter_->stats();
    if (!stats.hasValue()) {
        if (!stats.hasError()) {
            body_->setCurrentWidget(loading_);
            return;
        }
        errorHost_->showError(
            container_.read(appThemeProvider),
            texts.couldNotLoadDashboard(userFacingErrorText(stats.error())),
            [this] { presenter_->retryStats(); }, QStringLiteral("dashboardErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    const std::vector<DashboardStatCardData> cards = presenter_->statCards(texts);
    for (int i = 0; i < int(cards.size()); ++i) stats_->card(i)->show(cards[size_t(i)]);
    const std::optional<QString> debt = presenter_->debtText();
    banner_->setVisible(debt.has_value());
    bannerGap_->setVisible(debt.has_value());
    if (debt) bannerAmount_->setText(*debt);
    rebuildSections();
    body_->setCurrentIndex(2);
    // New texts can change a card's size hint, and no layout watches the cards, so the stacked
    // heights must be worked out again by hand.
    stats_->relayout();
}

void DashboardScreen::refreshBusinessBar() {
    const AppLocalizations& texts = textsFor(this);
    const auto businesses = presenter_->businesses();
    const bool admin = presenter_->canSwitchBusiness();
    if (!businesses.hasValue()) {
        if (businesses.hasError()) {
            clearLayout(barError_->layout());
            barError_->layout()->addWidget(new AppInlineErrorText(
                container_.read(appThemeProvider),
                texts.couldNotLoadBusinesses(userFacingErrorText(businesses.error())), barError_));
            bar_->setCurrentWidget(barError_);
        } else {
            bar_->setCurrentWidget(barLoading_);
        }
        // An earlier empty list may have hidden the whole bar, so it is shown again for loading
        // and errors.
        bar_->setVisible(true);
        return;
    }
    const std::vector<BusinessEntity>& list = businesses.value();
    bar_->setVisible(!list.empty());
    bar_->setCurrentWidget(list.empty() ? barEmpty_ : barSelector_);
    const std::optional<QString>& current = presenter_->businessId();
    // clear() and addItem() can move the current index and would emit change signals for choices
    // nobody made.
    const QSignalBlocker block(selector_);
    selector_->clear();
    for (const BusinessEntity& business : list) selector_->addItem(business.name, business.id);
    // findData() gives -1 when the current business is not in the list, which leaves the box on
    // its placeholder text.
    selector_->setCurrentIndex(current ? selector_->findData(*current) : -1);
    selector_->setEnabled(admin);
    addBusiness_->setVisible(admin);
    relayoutByWindow();
}

// Runs whenever the figures are redrawn, so it first compares texts: a section A with one tile B
// and subtitle C gives "A|B/C;", and an equal signature keeps the tiles as they are. Anything else
// that should cause a rebuild has to clear sectionsSignature_, as the language and theme listeners
// do.
void DashboardScreen::rebuildSections() {
    std::vector<DashboardSectionData> sections = presenter_->sections(textsFor(this));
    QString signature;
    for (const DashboardSectionData& section : sections) {
        signature += section.title + QLatin1Char('|');
        for (const DashboardTileData& tile : section.tiles) {
            signature += tile.title + QLatin1Char('/') + tile.subtitle + QLatin1Char(';');
        }
    }
    if (signature == sectionsSignature_) return;
    sectionsSignature_ = signature;
    sections_ = std::move(sections);
    clearLayout(sectionsColumn_);
    // The old grids go with their hosts, which clearLayout() has just scheduled for deletion, so
    // the pointers must be dropped before relayoutByWindow() walks the list.
    grids_.clear();
    const AppTheme theme = container_.read(appThemeProvider);
    for (const DashboardSectionData& section : sections_) {
        sectionsColumn_->addSpacing(28);
        auto* heading = new QWidget(sectionsHost_);
        heading->setObjectName(QStringLiteral("dashboardSectionHeading"));
        auto* headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->setSpacing(10);
        auto* accent = new QFrame(heading);
        accent->setFixedSize(4, 22);
        accent->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                  .arg(theme.colorScheme.primary.name()));
        headingRow->addWidget(accent, 0, Qt::AlignTop);
        auto* headingTexts = new QVBoxLayout();
        headingTexts->setSpacing(0);
        QLabel* title = makeLabel(theme, section.title, theme.textTheme.titleMedium, heading);
        title->setFont(fontOf(theme.textTheme.titleMedium, true));
        title->setObjectName(QStringLiteral("dashboardSectionTitle"));
        alignByLayoutDirection(title);
        headingTexts->addWidget(title);
        QLabel* subtitle =
            makeLabel(theme, section.subtitle, theme.textTheme.bodySmall, heading, Tone::muted);
        alignByLayoutDirection(subtitle);
        headingTexts->addWidget(subtitle);
        headingRow->addLayout(headingTexts, 1);
        sectionsColumn_->addWidget(heading);
        sectionsColumn_->addSpacing(12);
        auto* gridHost = new QWidget(sectionsHost_);
        auto* grid = new QGridLayout(gridHost);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(10);
        for (const DashboardTileData& data : section.tiles) {
            // The tile is a child of gridHost but not yet in the grid; relayoutByWindow() finds it
            // among the children and places it in the order of creation.
            auto* tile = new DashboardTile(container_.read(appThemeProvider), data, gridHost);
            connect(tile, &DashboardTile::tapped, this, [this, tile] { open(tile->data()); });
        }
        grids_.push_back(grid);
        sectionsColumn_->addWidget(gridHost);
    }
    // No real column count is 0, so relayoutByWindow() cannot take its early return and leave the
    // new tiles unplaced.
    tileColumns_ = 0;
    relayoutByWindow();
}

// Adapts to the width of the top-level window, not of this widget. It runs on every resize and
// after the bar or the sections are refilled, so moving the tiles is skipped while the column
// count holds. At 700 pixels the margins are 16 with two tile columns; at 620 they are still 16
// but with one.
void DashboardScreen::relayoutByWindow() {
    const int windowWidth = window()->width();
    const bool sideBySide = windowWidth >= 520;
    auto* box = static_cast<QBoxLayout*>(barSelector_->layout());
    if (sideBySide != barSideBySide_ || box->direction() == QBoxLayout::LeftToRight) {
        barSideBySide_ = sideBySide;
        box->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    // The page insets by the view's width, with the top and bottom of the content's own.
    const int side = windowWidth >= 1200 ? 24 : windowWidth >= 600 ? 16 : 12;
    // Set before the column check, since the margins also change at 600 and 1200, where the column
    // count does not. The bar below gets the same side value, so its edges line up with the
    // content.
    content_->layout()->setContentsMargins(side, 4, side, 28);
    bar_->parentWidget()->layout()->setContentsMargins(side, 8, side, 10);
    const int columns = windowWidth >= 640 ? 2 : 1;
    if (columns == tileColumns_) return;
    tileColumns_ = columns;
    for (QGridLayout* grid : grids_) {
        QList<DashboardTile*> tiles =
            grid->parentWidget()->findChildren<DashboardTile*>(Qt::FindDirectChildrenOnly);
        for (DashboardTile* tile : tiles) grid->removeWidget(tile);
        const int count = int(tiles.size());
        const int perRow = count > 1 ? columns : 1;
        for (int i = 0; i < count; ++i) {
            // An odd last tile spans both columns: of five tiles, index 4 lands in row 2, column 0
            // with a span of 2. A section with a single tile uses one column anyway.
            const bool lastAlone = perRow == 2 && i == count - 1 && count % 2 == 1;
            grid->addWidget(tiles[i], i / perRow, i % perRow, 1, lastAlone ? 2 : 1);
        }
        // Both columns are reset, because a stretch left on column 1 would keep half the width
        // empty after a change to one column.
        for (int col = 0; col < 2; ++col) grid->setColumnStretch(col, perRow == 2 ? 1 : 0);
    }
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutByWindow();
}

// Turns a left-button release inside the banner into a tap and consumes it; a release after
// dragging off the banner is passed on.
bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && banner_->rect().contains(mouse->pos())) {
            openOutstandingSales();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the grids in grids_ instead of searching for child widgets, so tiles of a former build
// that still wait for deletion are not returned.
QList<DashboardTile*> DashboardScreen::tiles() const {
    QList<DashboardTile*> out;
    for (QGridLayout* grid : grids_) {
        for (int i = 0; i < grid->count(); ++i) {
            if (auto* tile = qobject_cast<DashboardTile*>(grid->itemAt(i)->widget())) out << tile;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](DashboardTile* a, DashboardTile* b) {
        if (a->parentWidget() != b->parentWidget()) return false;
        return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
    });
    return out;
}

// Answers from the sections last built, so before the first figures arrive the list is empty.
QStringList DashboardScreen::sectionTitles() const {
    QStringList out;
    for (const DashboardSectionData& section : sections_) out << section.title;
    return out;
}

// The title is captured as text, so the page keeps the wording it was opened with even if the
// language changes.
QWidget* DashboardScreen::placeholderFor(const QString& title) {
    return new PlaceholderPage(
        container_, [title](const AppLocalizations&) { return title; }, true, window());
}

void DashboardScreen::pushScreen(QWidget* screen) {
    if (screen) pushPage(this, screen);
}

// Decides by the tile's destination. None means the feedback dialog, if one is supplied. Sales
// uses the salesList factory with an empty filter when there is one, and otherwise is looked up
// like the rest. A destination that is missing from the map or has an empty factory opens a
// placeholder under the tile's title.
void DashboardScreen::open(const DashboardTileData& tile) {
    if (!tile.destination) {
        if (destinations_.feedbackDialog) destinations_.feedbackDialog(this);
        return;
    }
    if (*tile.destination == DashboardDestination::sales && destinations_.salesList) {
        pushScreen(destinations_.salesList(container_, {}, window()));
        return;
    }
    auto it = destinations_.screens.find(*tile.destination);
    if (it == destinations_.screens.end() || !it->second) {
        pushScreen(placeholderFor(tile.title));
        return;
    }
    pushScreen(it->second(container_, window()));
}

// Opens the same sales list as the sales tile but filtered to outstanding payments. Unlike open()
// it does not look in the screens map, so without salesList it goes straight to the placeholder.
void DashboardScreen::openOutstandingSales() {
    if (destinations_.salesList) {
        pushScreen(destinations_.salesList(container_, SaleListFilter::outstandingPaymentStatuses,
                                           window()));
    } else {
        pushScreen(placeholderFor(textsFor(this).sales()));
    }
}
