/*
 * Builds the lock screen's widgets once and from then on only fills them and switches their pages
 * from the model. User actions go to PinLoginModel, whose changed() leads to refresh() and whose
 * pinChanged() leads to refreshPinSection() alone. The header, the business control and the
 * sections are stacks, and each refresh works out the page from the model's state instead of
 * remembering a step. The size-dependent part is kept apart in applyLayout(). While a sign-in
 * runs, the PIN entry stays enabled and keeps the typed keys for the next page.
 */
#include "features/auth/presentation/pin_login_screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "desktop/asset_paths.h"
#include "features/auth/presentation/pin_brand_panel.h"
#include "features/auth/presentation/pin_dots_row.h"
#include "features/auth/presentation/pin_keypad_button.h"
#include "features/auth/presentation/pin_login_model.h"
#include "features/auth/presentation/pin_staff_tile.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/pin_rules.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_snack_bar.h"
#include "shared/avatar.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "shared/hover_button.h"
#include "shared/layout_start_text.h"
#include "shared/stack_pages.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

using namespace pin_login;

PinLoginScreen::PinLoginScreen(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                               QWidget* parent)
    : QWidget(parent),
      container_(container),
      model_(new PinLoginModel(container, std::move(businesses), this)) {
    setObjectName(QStringLiteral("pinLoginScreen"));
    // The model asks this after each wait of a sign-in, so a screen that was taken down meanwhile
    // signs nobody in and shows no message.
    model_->setShown([this] { return isMounted(this); });

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pinLoginScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below takes ownership of it.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("pinLoginContent"));
    scroll_->setWidget(content_);

    auto* outer = new QVBoxLayout(content_);
    row_ = new QWidget(content_);
    // Holds only until applyLayout() gives the row a fixed width.
    row_->setMaximumWidth(1100);
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(24);
    outer->addStretch();
    outer->addWidget(row_, 0, Qt::AlignHCenter);
    outer->addStretch();

    brandPanel_ = new BrandPanel(container_, container_.read(appConfigProvider), row_);
    brandPanel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rowLayout->addWidget(brandPanel_, 1, Qt::AlignTop);

    auto* card = new QFrame(row_);
    card_ = card;
    card->setObjectName(QStringLiteral("pinLoginCard"));
    markAsCard(card);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    // A child's effect paints only inside its parent: the row keeps room for the whole
    // shadow, and the page's margins shrink by as much, so the card stays where it was.
    const QRectF probe(0, 0, 100, 100);
    // The effect tells how far it paints around any rectangle, so the margins follow the blur and
    // offset set above. A spread that starts at x = -28 around a probe starting at 0 gives a left
    // margin of 28; fractions are rounded up so that no edge is cut off.
    const QRectF spread = shadow->boundingRectFor(probe);
    shadowMargins_ =
        QMargins(qCeil(probe.left() - spread.left()), qCeil(probe.top() - spread.top()),
                 qCeil(spread.right() - probe.right()), qCeil(spread.bottom() - probe.bottom()));
    // Takes the place of the zero margins set when the row was made.
    rowLayout->setContentsMargins(shadowMargins_);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    rowLayout->addWidget(card, 0, Qt::AlignTop);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 28, 24, 24);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(buildHeader());
    cardLayout->addSpacing(20);
    cardLayout->addWidget(buildBusinessControl());
    cardLayout->addSpacing(16);
    cardLayout->addWidget(buildSections());
    cardLayout->addSpacing(16);
    auto* footer =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.bodySmall, card, Tone::muted);
    footer->setObjectName(QStringLiteral("pinLoginFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer_ = footer;
    cardLayout->addWidget(footer);

    onLanguageChanged(this, [this] { retranslate(); });
    // Connected only after every widget exists, because the refresh methods write to the header,
    // the business control and the sections without asking whether they are there. retranslate()
    // then gives the empty labels their first texts, and applyLayout() needs the shadow margins
    // from above.
    bindModel();
    retranslate();
    applyLayout();
}

PinLoginScreen::~PinLoginScreen() = default;

std::optional<QString> PinLoginScreen::selectedBusinessId() const {
    return model_->selectedBusinessId();
}
std::optional<QString> PinLoginScreen::selectedStaffId() const { return model_->selectedStaffId(); }
QString PinLoginScreen::pin() const { return model_->pin(); }
bool PinLoginScreen::isBusy() const { return model_->isBusy(); }

void PinLoginScreen::bindModel() {
    connect(model_, &PinLoginModel::changed, this, &PinLoginScreen::refresh);
    // A typed digit touches only the PIN section; the header, the business list and the staff
    // tiles are left alone.
    connect(model_, &PinLoginModel::pinChanged, this, &PinLoginScreen::refreshPinSection);
    // The model emits this before changed(), so the PIN entry gives up the focus before refresh()
    // puts another page in its place.
    connect(model_, &PinLoginModel::businessSelected, this, [this] {
        dropPinFocus();
        refreshBusinessControl();
    });
    // What was typed while a sign-in that failed was checked was not meant for the PIN.
    connect(model_, &PinLoginModel::wrongPin, this, [this] {
        heldKeys_->drop();
        AppSnackBar::error(this, container_, textsFor(this).incorrectPin());
    });
    connect(model_, &PinLoginModel::loginFailed, this, [this](std::exception_ptr error) {
        heldKeys_->drop();
        // The text comes from the helper that also logs the error, so the failure is logged once
        // here, when the signal arrives.
        AppSnackBar::error(this, container_,
                           textsFor(this).unexpectedError(loggedUserFacingErrorText(
                               error, QStringLiteral("PIN sign-in failed"))));
    });
}

// Hands over what was typed into the PIN entry during the sign-in, for the page that takes this
// screen's place.
std::vector<HeldKeys::Key> PinLoginScreen::takeHeldKeys() { return heldKeys_->take(); }

void PinLoginScreen::setBusinesses(std::vector<BusinessEntity> businesses) {
    model_->setBusinesses(std::move(businesses));
}

void PinLoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scroll area is in no layout, so it has to be given the new size by hand.
    scroll_->setGeometry(rect());
    applyLayout();
}

void PinLoginScreen::drawEraseKey() {
    // The key is null until buildPinPage() has made it, and a change event does not wait for that.
    if (eraseKey_ == nullptr) return;
    // The key points the way text is erased: to the start of the line.
    const QPixmap icon = appIconPixmap(AppIcon::backspace,
                                       container_.read(appThemeProvider).colorScheme.onSurface, 24);
    // The picture is flipped left to right only. An icon set here keeps its colour until the next
    // call, since the colour is drawn into the pixmap.
    static_cast<QPushButton*>(eraseKey_)->setIcon(
        layoutDirection() == Qt::RightToLeft
            ? QIcon(QPixmap::fromImage(icon.toImage().mirrored(true, false)))
            : QIcon(icon));
}

void PinLoginScreen::nameEraseKey() {
    // The toolkit's own label for a delete button, in the language of its loaded texts.
    if (eraseKey_ != nullptr)
        eraseKey_->setAccessibleName(QCoreApplication::translate("QLineEdit", "Delete"));
}

void PinLoginScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The toolkit's texts change after the app's catalogue, so the key follows them here.
    if (event->type() == QEvent::LanguageChange) nameEraseKey();
    // The back arrow is not redrawn here; refreshHeader() picks its direction at each refresh.
    if (event->type() == QEvent::LayoutDirectionChange) drawEraseKey();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTones(this, container_.read(appThemeProvider));
    }
}

// Sizes the page for the current width: beside the brand panel from kWideBreakpoint on, the card
// alone below it. The shadow's room lies inside the row, so the row is made wider than its content
// by that much and the page's margins are made smaller by it.
void PinLoginScreen::applyLayout() {
    const bool wide = width() >= kWideBreakpoint;
    wide_ = wide;
    const int margin = wide ? 32 : 20;
    const QMargins& shadow = shadowMargins_;
    // With a margin of 32 and a shadow of 28 the page keeps 4, and 4 + 28 is again 32. A shadow
    // wider than the margin leaves 0, not a negative margin.
    content_->layout()->setContentsMargins(
        qMax(0, margin - shadow.left()), qMax(0, margin - shadow.top()),
        qMax(0, margin - shadow.right()), qMax(0, margin - shadow.bottom()));
    brandPanel_->setVisible(wide);
    // Where the shadow reaches further than the margin, the card gives way to it.
    const int available =
        qMax(0, width() - qMax(margin, shadow.left()) - qMax(margin, shadow.right()));
    const int around = shadow.left() + shadow.right();
    // Example for a wide window of 1200 with 28 of shadow on each side: 1200 - 32 - 32 = 1136 is
    // available, the row's content is capped at 1100 and the row itself is 1156 wide. The card
    // gets 480, and the brand panel the remaining 1100 - 24 - 480 = 596.
    if (wide) {
        // The card at most 480; the brand panel takes what is left of a row at most 1100.
        const int row = qMin(1100, available);
        row_->setFixedWidth(row + around);
        // 24 is the row's spacing and 240 the width held back for the brand panel: in a row of 700
        // the card gets 700 - 264 = 436 instead of 480.
        card_->setFixedWidth(qMin(480, qMax(0, row - 24 - 240)));
    } else {
        // In a window of 400 with 28 of shadow on each side the shadow outweighs the margin of 20,
        // so the card gets 400 - 56 = 344 and the row the full 400.
        const int card = qMin(420, available);
        row_->setFixedWidth(card + around);
        card_->setFixedWidth(card);
    }
    // At least as tall as the view less the margins, so a card that fits sits centred.
    content_->setMinimumHeight(qMax(0, height() - (wide ? 64 : 40)));
}

void PinLoginScreen::retranslate() {
    // The footer depends on the language alone, so it is set here and not at every refresh.
    static_cast<QLabel*>(footer_)->setText(textsFor(this).resetPinContactOwner());
    refresh();
}

// Can be called at any time and any number of times: each part reads the model afresh and sets its
// widgets to match. Only the dropdown's entries, the staff tiles and the error text are compared
// first, because making them again would be costly or disturbing.
void PinLoginScreen::refresh() {
    refreshHeader();
    refreshBusinessControl();
    refreshSection();
    refreshPinSection();
}

// Makes both header pages, the welcome and the chosen member, with empty texts; refreshHeader()
// fills them and picks one.
QWidget* PinLoginScreen::buildHeader() {
    const AppConfig config = container_.read(appConfigProvider);
    header_ = new QStackedWidget(card_);

    welcomeHeader_ = new QWidget(header_);
    welcomeHeader_->setObjectName(QStringLiteral("pinLoginHeader"));
    auto* welcome = new QVBoxLayout(welcomeHeader_);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->setSpacing(0);
    welcome->addWidget(makeLogoLabel(config, 64, QStringLiteral("pinLoginLogo"), welcomeHeader_), 0,
                       Qt::AlignHCenter);
    welcome->addSpacing(16);
    welcomeTitle_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.headlineSmall, welcomeHeader_);
    welcomeTitle_->setObjectName(QStringLiteral("pinLoginTitle"));
    welcomeTitle_->setFont(fontOf(container_.read(appThemeProvider).textTheme.headlineSmall, true));
    welcomeTitle_->setAlignment(Qt::AlignCenter);
    welcome->addWidget(welcomeTitle_);
    welcome->addSpacing(6);
    welcomeSubtitle_ = makeLabel(container_.read(appThemeProvider), QString(),
                                 container_.read(appThemeProvider).textTheme.bodyMedium,
                                 welcomeHeader_, Tone::muted);
    welcomeSubtitle_->setObjectName(QStringLiteral("pinLoginSubtitle"));
    welcomeSubtitle_->setAlignment(Qt::AlignCenter);
    welcomeSubtitle_->setWordWrap(true);
    welcome->addWidget(welcomeSubtitle_);
    header_->addWidget(welcomeHeader_);

    staffHeader_ = new QWidget(header_);
    staffHeader_->setObjectName(QStringLiteral("pinStepHeader"));
    auto* step = new QHBoxLayout(staffHeader_);
    step->setContentsMargins(0, 0, 0, 0);
    step->setSpacing(12);
    backButton_ = new QToolButton(staffHeader_);
    backButton_->setObjectName(QStringLiteral("pinLoginBackButton"));
    backButton_->setIconSize(QSize(22, 22));
    backButton_->setAutoRaise(true);
    // Goes through the screen's own method, not straight to the model, so that the PIN entry gives
    // up the focus first.
    connect(backButton_, &QToolButton::clicked, this, [this] { backToStaff(); });
    step->addWidget(backButton_);
    avatar_ = new Avatar(container_.read(appThemeProvider), QString(), 44, staffHeader_);
    avatar_->setObjectName(QStringLiteral("initialsCircle"));
    step->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    staffName_ = makeLabel(container_.read(appThemeProvider), QString(),
                           container_.read(appThemeProvider).textTheme.titleMedium, staffHeader_);
    staffName_->setObjectName(QStringLiteral("pinStepName"));
    staffName_->setFont(fontOf(container_.read(appThemeProvider).textTheme.titleMedium, true));
    // With its size hint ignored, a long name cannot push the card beyond its width; the label
    // takes what the layout leaves.
    staffName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(staffName_);
    alignByLayoutDirection(staffName_);
    staffRole_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.bodySmall, staffHeader_, Tone::muted);
    alignByLayoutDirection(staffRole_);
    staffRole_->setObjectName(QStringLiteral("pinStepRole"));
    names->addWidget(staffRole_);
    step->addLayout(names, 1);
    header_->addWidget(staffHeader_);
    return header_;
}

void PinLoginScreen::refreshHeader() {
    const AppLocalizations& texts = textsFor(this);
    welcomeTitle_->setText(texts.welcomeBack());
    welcomeSubtitle_->setText(texts.chooseBusinessThenTapNameForPin());
    // The choice alone decides the page, not whether the member is found: with a member chosen
    // whose row is not in the list, the staff header is shown with a placeholder.
    if (!model_->selectedStaffId()) {
        showStackPage(header_, welcomeHeader_);
        return;
    }
    const std::optional<StaffEntity> member = model_->resolvedStaff();
    backButton_->setToolTip(texts.changeUser());
    backButton_->setAccessibleName(texts.changeUser());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Back points against the reading direction, so right to left it is the arrow that is called
    // forward.
    backButton_->setIcon(appIcon(rtl ? AppIcon::arrowForward : AppIcon::arrowBack,
                                 container_.read(appThemeProvider).colorScheme.onSurface, 22));
    backButton_->setEnabled(!model_->isBusy());
    // The ellipsis stands in until the staff list holds the member, and _initialsForDisplayName()
    // turns it into a question mark for the avatar.
    const QString name = member ? member->displayName : QStringLiteral("…");
    avatar_->setInitials(_initialsForDisplayName(name));
    staffName_->setText(name);
    staffRole_->setText(member ? _staffRoleLabel(member->role) : QString());
    // Hidden rather than left empty, since an empty label would still take up a line under the
    // name.
    staffRole_->setVisible(member.has_value());
    showStackPage(header_, staffHeader_);
}

QWidget* PinLoginScreen::buildBusinessControl() {
    businessControl_ = new QStackedWidget(card_);

    // One business: a read-only box naming it.
    businessChip_ = new QFrame(businessControl_);
    businessChip_->setObjectName(QStringLiteral("pinLoginBusinessChip"));
    markAsCard(businessChip_);
    auto* chipLayout = new QHBoxLayout(businessChip_);
    chipLayout->setContentsMargins(14, 10, 14, 10);
    chipLayout->setSpacing(10);
    auto* chipIcon = new AppIconWidget(AppIcon::storefront, 22, businessChip_);
    chipIcon->setColor(toneColor(Tone::primary, container_.read(appThemeProvider)));
    chipLayout->addWidget(chipIcon);
    auto* chipTexts = new QVBoxLayout;
    chipTexts->setSpacing(0);
    businessChipCaption_ = makeLabel(container_.read(appThemeProvider), QString(),
                                     container_.read(appThemeProvider).textTheme.labelSmall,
                                     businessChip_, Tone::muted);
    alignByLayoutDirection(businessChipCaption_);
    chipTexts->addWidget(businessChipCaption_);
    businessChipName_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.titleSmall, businessChip_);
    businessChipName_->setObjectName(QStringLiteral("pinLoginBusinessName"));
    businessChipName_->setFont(
        fontOf(container_.read(appThemeProvider).textTheme.titleSmall, true));
    alignByLayoutDirection(businessChipName_);
    chipTexts->addWidget(businessChipName_);
    chipLayout->addLayout(chipTexts, 1);
    businessControl_->addWidget(businessChip_);

    businessPicker_ = new QWidget(businessControl_);
    auto* layout = new QHBoxLayout(businessPicker_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new AppIconWidget(AppIcon::storefront, 22, businessPicker_);
    icon->setColor(toneColor(Tone::primary, container_.read(appThemeProvider)));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    businessPickerCaption_ = makeLabel(container_.read(appThemeProvider), QString(),
                                       container_.read(appThemeProvider).textTheme.labelMedium,
                                       businessPicker_, Tone::muted);
    column->addWidget(businessPickerCaption_);
    businessDropdown_ = new QComboBox(businessPicker_);
    businessDropdown_->setObjectName(QStringLiteral("pinLoginBusinessDropdown"));
    businessDropdown_->setMinimumHeight(44);
    // activated comes only from the user's choice. setCurrentIndex() in refreshBusinessControl()
    // does not emit it, so a refresh cannot select a business by itself.
    connect(businessDropdown_, &QComboBox::activated, this, [this](int chosen) {
        const QString id = businessDropdown_->itemData(chosen).toString();
        // Picking the current entry again must not reach the model, which would drop the member
        // and the PIN.
        if (model_->selectedBusinessId() == id) return;
        selectBusiness(id);
    });
    column->addWidget(businessDropdown_);
    layout->addWidget(icon, 0, Qt::AlignBottom);
    layout->addLayout(column, 1);
    businessControl_->addWidget(businessPicker_);
    return businessControl_;
}

void PinLoginScreen::refreshBusinessControl() {
    const AppLocalizations& texts = textsFor(this);
    businessChipCaption_->setText(texts.business());
    businessPickerCaption_->setText(texts.business());
    businessDropdown_->setPlaceholderText(texts.selectBusiness());
    // With one business there is nothing to choose, so the read-only box is shown; with none it is
    // shown without a name.
    if (model_->businesses().size() < 2) {
        businessChipName_->setText(
            model_->businesses().empty() ? QString() : model_->businesses().front().name);
        showStackPage(businessControl_, businessChip_);
        return;
    }
    // The list is refilled only when it changed, so an open list is not disturbed.
    QStringList ids;
    // The name is part of the entry, so a renamed business also leads to a refill.
    for (const BusinessEntity& business : model_->businesses()) ids << business.id + business.name;
    if (ids != listedBusinesses_) {
        listedBusinesses_ = ids;
        // A refill loses the current entry; the search below finds it again by id.
        businessDropdown_->clear();
        for (const BusinessEntity& business : model_->businesses())
            businessDropdown_->addItem(business.name, business.id);
    }
    // Stays -1 when no business is chosen, and the dropdown then shows its placeholder text.
    int index = -1;
    for (size_t i = 0; i < model_->businesses().size(); ++i) {
        if (model_->selectedBusinessId() &&
            model_->businesses()[i].id == *model_->selectedBusinessId())
            index = int(i);
    }
    if (businessDropdown_->currentIndex() != index) businessDropdown_->setCurrentIndex(index);
    businessDropdown_->setEnabled(!model_->isBusy());
    showStackPage(businessControl_, businessPicker_);
}

void PinLoginScreen::selectBusiness(const std::optional<QString>& businessId) {
    model_->selectBusiness(businessId);
}

void PinLoginScreen::selectStaff(const QString& staffId) {
    // The model refuses while a sign-in runs; the focus then stays where it is.
    if (!model_->selectStaff(staffId)) return;
    // Once the PIN section is on screen.
    QPointer<PinLoginScreen> self(this);
    // A timer of 0 fires when control is back in the event loop, after the click that chose the
    // member has been dealt with.
    QTimer::singleShot(0, this, [self] {
        // The screen may have been taken down between the click and the timer.
        if (self && isMounted(self)) self->focusPinEntry();
    });
}

void PinLoginScreen::backToStaff() {
    // Asked before the focus is dropped: the model would refuse as well, but by then the PIN entry
    // would have lost the focus it needs to hold the keys typed during the sign-in.
    if (model_->isBusy()) return;
    dropPinFocus();
    model_->backToStaff();
}

// Makes one page for each state the lower part of the card can be in. refreshSection() chooses
// among them and fills those whose content depends on the staff.
QWidget* PinLoginScreen::buildSections() {
    sections_ = new QStackedWidget(card_);
    // Each page gets a vertical box layout, and the static_casts further down rely on exactly that
    // type.
    auto page = [this](const char* name) {
        auto* section = new QWidget(sections_);
        section->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(section);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        sections_->addWidget(section);
        return section;
    };
    // Has no content: until a business is chosen, only the header and the business control above
    // speak to the user.
    noBusinessPage_ = page("pinLoginEmptySection");

    // Empty until refreshSection() meets a failure and adds the text for it.
    staffErrorPage_ = page("pinLoginStaffError");

    loadingPage_ = page("pinLoginStaffLoading");
    auto* bar = new QProgressBar(loadingPage_);
    // A range from 0 to 0 makes the bar show activity without a known end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    auto* loading = static_cast<QVBoxLayout*>(loadingPage_->layout());
    loading->addSpacing(16);
    loading->addWidget(bar);
    loading->addSpacing(16);

    noStaffPage_ = page("pinLoginNoActiveStaff");
    noStaffText_ = makeLabel(container_.read(appThemeProvider), QString(),
                             container_.read(appThemeProvider).textTheme.bodyMedium, noStaffPage_,
                             Tone::error);
    noStaffText_->setObjectName(QStringLiteral("pinLoginNoActiveStaffText"));
    noStaffText_->setWordWrap(true);
    auto* noStaff = static_cast<QVBoxLayout*>(noStaffPage_->layout());
    noStaff->addSpacing(8);
    noStaff->addWidget(noStaffText_);
    noStaff->addSpacing(8);

    staffPage_ = page("pinLoginStaffStep");
    staffLabel_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.titleSmall, staffPage_, Tone::muted);
    staffLabel_->setObjectName(QStringLiteral("pinLoginSectionLabel"));
    auto* staff = static_cast<QVBoxLayout*>(staffPage_->layout());
    staff->addWidget(staffLabel_);
    staff->addSpacing(12);
    // Starts without tiles; refreshSection() makes them once members are known.
    staffGrid_ = new StaffTileGrid(staffPage_);
    staff->addWidget(staffGrid_);

    pinPage_ = page("pinLoginPinSection");
    buildPinPage(static_cast<QVBoxLayout*>(pinPage_->layout()));
    return sections_;
}

// Builds the PIN entry, the keypad and the unlock button. Keypad clicks and physical keys end in
// the same methods, _appendDigit(), _backspace() and _login(), so both ways of typing obey the
// same limits.
void PinLoginScreen::buildPinPage(QVBoxLayout* layout) {
    QWidget* section = pinPage_;
    pinLabel_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.titleSmall, section, Tone::muted);
    pinLabel_->setObjectName(QStringLiteral("pinLoginSectionLabel"));
    layout->addWidget(pinLabel_);
    layout->addSpacing(16);
    // The row passes its keys to _handlePhysicalKey(), and a tap on it takes the focus unless a
    // sign-in is running.
    auto* dots = new PinDotsRow(
        container_, [this](QKeyEvent* e) { return _handlePhysicalKey(e); },
        [this] {
            if (!model_->isBusy()) focusPinEntry();
        },
        section);
    pinEntry_ = dots;
    // From the Enter that signs in until the shell replaces this screen, keys are meant for
    // the page that follows (a scan right after the PIN): held for it, not ignored.
    heldKeys_ = new HeldKeys(dots, [this] {
        // Both halves are needed: after a successful sign-in the model is no longer busy, but the
        // session then has a member, so keys stay held until this screen is gone.
        return model_->isBusy() || container_.read(authSessionProvider).has_value();
    });
    layout->addWidget(dots);
    layout->addSpacing(16);

    auto* keypad = new QWidget(section);
    keypad->setObjectName(QStringLiteral("pinKeypad"));
    auto* keys = new QGridLayout(keypad);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setHorizontalSpacing(10);
    keys->setVerticalSpacing(10);
    const QString digits = QStringLiteral("1234567890");
    // Row and column follow from the position: 5 is at i = 4, so row 4 / 3 = 1 and column 4 % 3 =
    // 1.
    for (int i = 0; i < 10; ++i) {
        const QString digit(digits[i]);
        auto* key = new KeypadButton(container_.read(appThemeProvider), digit, keypad);
        key->setObjectName(QStringLiteral("pinKey") + digit);
        key->setAccessibleName(digit);
        // The digit is captured by value, since the loop's variable is gone when the key is
        // clicked.
        connect(key, &QPushButton::clicked, this, [this, digit] { _appendDigit(digit); });
        // 0 sits under 8, between the empty corner and the erase key.
        keys->addWidget(key, i < 9 ? i / 3 : 3, i < 9 ? i % 3 : 1);
    }
    auto* erase = new KeypadButton(container_.read(appThemeProvider), QString(), keypad);
    erase->setObjectName(QStringLiteral("pinKeyBackspace"));
    erase->setIconSize(QSize(24, 24));
    // Stored before the next two calls, which do nothing while it is null.
    eraseKey_ = erase;
    drawEraseKey();
    nameEraseKey();
    connect(erase, &QPushButton::clicked, this, [this] { _backspace(); });
    keys->addWidget(erase, 3, 2);
    keypad_ = keypad;
    layout->addWidget(keypad);
    layout->addSpacing(20);

    auto* unlock = new BusyButton(container_.read(appThemeProvider).colorScheme, section, 22);
    unlock->setObjectName(QStringLiteral("pinUnlockButton"));
    unlock->setFixedHeight(50);
    setButtonVariant(unlock, AppButtonVariant::filled);
    unlock->spinner()->setObjectName(QStringLiteral("pinUnlockSpinner"));
    unlock->spinner()->setColor(container_.read(appThemeProvider).colorScheme.onPrimary);
    connect(unlock, &QPushButton::clicked, this, [this] { _login(); });
    unlockButton_ = unlock;
    layout->addWidget(unlock);
}

// The order of the checks is the rule: no business, a failure, no value yet, nobody active, a
// member chosen, and last the choice of member. The first that applies decides the page, and the
// rest is left as it was.
void PinLoginScreen::refreshSection() {
    const AppLocalizations& texts = textsFor(this);
    if (!model_->selectedBusinessId()) {
        showStackPage(sections_, noBusinessPage_);
        return;
    }
    // While the list is being loaded again, an earlier error does not count; the checks below then
    // decide.
    if (model_->staff().hasError() && !model_->staff().isLoading()) {
        // Logged once per failure, not on every refresh while it stands.
        if (staffError_ == nullptr || shownStaffError_ != model_->staff().error()) {
            // Remembered so that later refreshes with the same exception leave the text alone. A
            // new failure holds another exception and gets its own text and log entry.
            shownStaffError_ = model_->staff().error();
            // Null at the first failure, which delete accepts. Deleting the old text also takes it
            // out of the page's layout.
            delete staffError_;
            staffError_ = new AppInlineErrorText(
                container_.read(appThemeProvider),
                texts.staffError(loggedUserFacingErrorText(
                    model_->staff().error(), QStringLiteral("Staff could not be loaded"))),
                staffErrorPage_);
            staffErrorPage_->layout()->addWidget(staffError_);
        }
        showStackPage(sections_, staffErrorPage_);
        return;
    }
    // Only a list without any value shows the loading bar; one that is loaded again but still has
    // its value keeps its tiles.
    if (!model_->staff().hasValue()) {
        showStackPage(sections_, loadingPage_);
        return;
    }
    const std::vector<StaffEntity> members = model_->activeStaff();
    // Comes before the question of a chosen member, so when the last active member is switched
    // off, this text replaces the PIN page too.
    if (members.empty()) {
        noStaffText_->setText(texts.noActiveStaffForBusiness());
        showStackPage(sections_, noStaffPage_);
        return;
    }
    if (model_->selectedStaffId()) {
        pinLabel_->setText(texts.enterPin());
        showStackPage(sections_, pinPage_);
        return;
    }
    staffLabel_->setText(texts.whoIsSigningIn());
    // The tiles are made again only when the members or the language changed.
    QString key = texts.localeName();
    // The key joins the language with each member's id, name and role. For a member s1 called Mia
    // in English it begins en|s1:Mia: and ends with the role's name, so a change to any of these,
    // or to the order, makes new tiles.
    for (const StaffEntity& m : members) {
        key += QLatin1Char('|') + m.id + QLatin1Char(':') + m.displayName + QLatin1Char(':') +
               staffRoleName(m.role);
    }
    if (key != staffKey_) {
        staffKey_ = key;
        auto* grid = static_cast<StaffTileGrid*>(staffGrid_);
        grid->clearTiles();
        for (const StaffEntity& member : members) {
            auto* tile = new StaffTile(container_.read(appThemeProvider), member,
                                       _initialsForDisplayName(member.displayName),
                                       _staffRoleLabel(member.role), grid);
            // A copy for the click handler, because the list that member refers to ends with this
            // call.
            const QString id = member.id;
            connect(tile, &QAbstractButton::clicked, this, [this, id] { selectStaff(id); });
            grid->addTile(tile);
        }
    }
    // Done outside the block above because a sign-in starts and ends without changing the key, so
    // the tiles already there must be switched as well.
    for (QAbstractButton* tile : staffGrid_->findChildren<QAbstractButton*>()) {
        tile->setEnabled(!model_->isBusy());
    }
    showStackPage(sections_, staffPage_);
}

// Brings the dots, the keypad and the unlock button in line with the typed length and the busy
// state; runs at every digit as well as in refresh().
void PinLoginScreen::refreshPinSection() {
    if (pinEntry_ != nullptr) {
        auto* dots = static_cast<PinDotsRow*>(pinEntry_);
        dots->setFilled(int(model_->pin().size()));
        // After three digits this speaks of 3 out of kMaxPinLength; the digits themselves are not
        // passed on.
        dots->setAccessibleName(
            textsFor(this).pinEnteredProgress(int(model_->pin().size()), kMaxPinLength));
        // Stays enabled during a sign-in, unlike the keypad: a disabled widget would lose the
        // focus and could not hold the keys typed meanwhile.
        dots->setEnabled(true);
    }
    if (keypad_ != nullptr) {
        keypad_->setEnabled(!model_->isBusy());
        if (model_->isBusy()) {
            // The keypad owns its effect: setting another one, or null as below, deletes the one
            // before, so repeated refreshes do not pile them up.
            auto* fade = new QGraphicsOpacityEffect(keypad_);
            fade->setOpacity(0.5);
            keypad_->setGraphicsEffect(fade);
        } else {
            keypad_->setGraphicsEffect(nullptr);
        }
    }
    if (unlockButton_ != nullptr) {
        auto* unlock = static_cast<BusyButton*>(unlockButton_);
        unlock->setEnabled(!model_->isBusy());
        unlock->setIdle(textsFor(this).unlock());
        unlock->setBusy(model_->isBusy());
    }
}

void PinLoginScreen::focusPinEntry() {
    if (pinEntry_ != nullptr) pinEntry_->setFocus(Qt::OtherFocusReason);
}

void PinLoginScreen::dropPinFocus() {
    // Only the PIN entry gives up the focus; if another widget has it, it stays there.
    if (pinEntry_ != nullptr && pinEntry_->hasFocus()) pinEntry_->clearFocus();
}

// The model refuses a digit when the PIN is full or a sign-in runs. Only an accepted one moves the
// focus to the PIN entry, so typing can go on with the keyboard after a click.
void PinLoginScreen::_appendDigit(const QString& digit) {
    // A light haptic impact would go here; desktops have none.
    if (model_->appendDigit(digit)) focusPinEntry();
}

void PinLoginScreen::_backspace() {
    if (model_->backspace()) focusPinEntry();
}

void PinLoginScreen::_clearPin() { model_->clearPin(); }

bool PinLoginScreen::_handlePhysicalKey(QKeyEvent* event) {
    // Claims every key during a sign-in, so none is passed on to the parent widgets.
    if (model_->isBusy()) return true;
    const QString label = event->text();
    // Judged by the text and not the key code, so the number pad works as well. Only 0 to 9 count;
    // digits of other scripts and texts of several characters fall through to the switch.
    if (label.size() == 1 && label[0] >= QLatin1Char('0') && label[0] <= QLatin1Char('9')) {
        _appendDigit(label);
        return true;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            _backspace();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            _login();
            return true;
        // Not claimed: PinDotsRow then passes the key, such as Escape, to QWidget.
        default:
            return false;
    }
}

void PinLoginScreen::_login() {
    // The PIN entry holds what is typed while the PIN is checked (a scan right after Unlock)
    // for the page that follows, and keeps the focus for the next try when it fails; left on
    // the Unlock button, those keys would be lost, or a Space among them would press it.
    if (!model_->isBusy() && pinEntry_ != nullptr && pinEntry_->isVisible()) focusPinEntry();
    const AppLocalizations& texts = textsFor(this);
    // The answer tells only whether a sign-in was started. Whether the PIN was right comes later,
    // through the model's wrongPin and loginFailed signals or a changed session.
    switch (model_->login()) {
        case PinLoginModel::Refusal::noBusiness:
            return AppSnackBar::warning(this, container_, texts.selectBusiness());
        case PinLoginModel::Refusal::noStaff:
            return AppSnackBar::warning(this, container_, texts.selectYourAccount());
        case PinLoginModel::Refusal::shortPin:
            return AppSnackBar::warning(this, container_, texts.enterAtLeastDigits(kMinPinLength));
        // Neither needs a message: a running sign-in already shows on the unlock button, and a
        // started one has just refreshed the screen through changed().
        case PinLoginModel::Refusal::busy:
        case PinLoginModel::Refusal::none:
            return;
    }
}

// Takes the first letters of the first two words, so Mia Rose Bell gives MR. A single word gives
// its first two letters, mia becoming MI, and a blank name or the ellipsis placeholder gives a
// question mark.
QString PinLoginScreen::_initialsForDisplayName(const QString& displayName) {
    const QString name = displayName.trimmed();
    if (name.isEmpty() || name == QStringLiteral("…")) return QStringLiteral("?");
    // Runs of spaces or tabs count as one gap. The expression is static, so it is built once and
    // not for each tile.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = name.split(spaces, Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return name.size() == 1 ? name.toUpper() : name.left(2).toUpper();
    }
    // Reached only with at least two words, so both parts exist.
    return (parts[0].left(1) + parts[1].left(1)).toUpper();
}

QString PinLoginScreen::_staffRoleLabel(StaffRole role) {
    const QString name = staffRoleName(role);
    // Only the first letter is raised, so owner would become Owner; an empty name stays empty.
    return name.left(1).toUpper() + name.mid(1);
}
