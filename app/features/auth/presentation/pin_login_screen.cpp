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
#include "core/utils/when_finished.h"
#include "desktop/asset_paths.h"
#include "features/auth/presentation/pin_brand_panel.h"
#include "features/auth/presentation/pin_dots_row.h"
#include "features/auth/presentation/pin_keypad_button.h"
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
    : QWidget(parent), container_(container), businesses_(std::move(businesses)) {
    setObjectName(QStringLiteral("pinLoginScreen"));
    if (businesses_.size() == 1) selectedBusinessId_ = businesses_.front().id;

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pinLoginScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("pinLoginContent"));
    scroll_->setWidget(content_);

    auto* outer = new QVBoxLayout(content_);
    row_ = new QWidget(content_);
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
    const QRectF spread = shadow->boundingRectFor(probe);
    shadowMargins_ =
        QMargins(qCeil(probe.left() - spread.left()), qCeil(probe.top() - spread.top()),
                 qCeil(spread.right() - probe.right()), qCeil(spread.bottom() - probe.bottom()));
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
    followStaffList();
    retranslate();
    applyLayout();
}

PinLoginScreen::~PinLoginScreen() { staffSubscription_.close(); }

void PinLoginScreen::setBusinesses(std::vector<BusinessEntity> businesses) {
    businesses_ = std::move(businesses);
    const auto listed = [this](const QString& id) {
        return std::any_of(businesses_.begin(), businesses_.end(),
                           [&](const BusinessEntity& b) { return b.id == id; });
    };
    std::optional<QString> next = selectedBusinessId_;
    if (next && !listed(*next)) next.reset();
    if (!next && businesses_.size() == 1) next = businesses_.front().id;
    if (next != selectedBusinessId_) {
        selectBusiness(next);
    } else {
        refresh();
    }
}

void PinLoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    applyLayout();
}

void PinLoginScreen::drawEraseKey() {
    if (eraseKey_ == nullptr) return;
    // The key points the way text is erased: to the start of the line.
    const QPixmap icon = appIconPixmap(AppIcon::backspace,
                                       container_.read(appThemeProvider).colorScheme.onSurface, 24);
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
    if (event->type() == QEvent::LayoutDirectionChange) drawEraseKey();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTones(this, container_.read(appThemeProvider));
    }
}

void PinLoginScreen::applyLayout() {
    const bool wide = width() >= kWideBreakpoint;
    wide_ = wide;
    const int margin = wide ? 32 : 20;
    const QMargins& shadow = shadowMargins_;
    content_->layout()->setContentsMargins(
        qMax(0, margin - shadow.left()), qMax(0, margin - shadow.top()),
        qMax(0, margin - shadow.right()), qMax(0, margin - shadow.bottom()));
    brandPanel_->setVisible(wide);
    // Where the shadow reaches further than the margin, the card gives way to it.
    const int available =
        qMax(0, width() - qMax(margin, shadow.left()) - qMax(margin, shadow.right()));
    const int around = shadow.left() + shadow.right();
    if (wide) {
        // The card at most 480; the brand panel takes what is left of a row at most 1100.
        const int row = qMin(1100, available);
        row_->setFixedWidth(row + around);
        card_->setFixedWidth(qMin(480, qMax(0, row - 24 - 240)));
    } else {
        const int card = qMin(420, available);
        row_->setFixedWidth(card + around);
        card_->setFixedWidth(card);
    }
    // At least as tall as the view less the margins, so a card that fits sits centred.
    content_->setMinimumHeight(qMax(0, height() - (wide ? 64 : 40)));
}

void PinLoginScreen::retranslate() {
    static_cast<QLabel*>(footer_)->setText(textsFor(this).resetPinContactOwner());
    refresh();
}

void PinLoginScreen::refresh() {
    refreshHeader();
    refreshBusinessControl();
    refreshSection();
    refreshPinSection();
}

std::vector<StaffEntity> PinLoginScreen::activeStaff() const {
    std::vector<StaffEntity> out;
    if (const auto* list = staff_.valueOrNull()) {
        for (const StaffEntity& member : *list) {
            if (member.isActive) out.push_back(member);
        }
    }
    return out;
}

std::optional<StaffEntity> PinLoginScreen::_resolvedStaff() const {
    if (!selectedStaffId_) return std::nullopt;
    const auto* list = staff_.valueOrNull();
    if (list == nullptr) return std::nullopt;
    for (const StaffEntity& member : *list) {
        if (member.id == *selectedStaffId_) return member;
    }
    return std::nullopt;
}

void PinLoginScreen::followStaffList() {
    if (followedBusinessId_ == selectedBusinessId_) return;
    staffSubscription_.close();
    followedBusinessId_ = selectedBusinessId_;
    if (!selectedBusinessId_) {
        // No business: an empty list, already loaded, and nothing watched.
        staff_ = AsyncValue<std::vector<StaffEntity>>::data({});
        return;
    }
    staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    try {
        staffSubscription_ = container_.listen(
            staffForBusinessProvider(*selectedBusinessId_),
            [this](const AsyncValue<std::vector<StaffEntity>>*,
                   const AsyncValue<std::vector<StaffEntity>>& next) {
                staff_ = next;
                refresh();
            },
            true);
    } catch (...) {
        staff_ = AsyncValue<std::vector<StaffEntity>>::error(std::current_exception());
    }
}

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
    if (!selectedStaffId_) {
        showStackPage(header_, welcomeHeader_);
        return;
    }
    const std::optional<StaffEntity> member = _resolvedStaff();
    backButton_->setToolTip(texts.changeUser());
    backButton_->setAccessibleName(texts.changeUser());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    backButton_->setIcon(appIcon(rtl ? AppIcon::arrowForward : AppIcon::arrowBack,
                                 container_.read(appThemeProvider).colorScheme.onSurface, 22));
    backButton_->setEnabled(!busy_);
    const QString name = member ? member->displayName : QStringLiteral("…");
    avatar_->setInitials(_initialsForDisplayName(name));
    staffName_->setText(name);
    staffRole_->setText(member ? _staffRoleLabel(member->role) : QString());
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
    connect(businessDropdown_, &QComboBox::activated, this, [this](int chosen) {
        const QString id = businessDropdown_->itemData(chosen).toString();
        if (selectedBusinessId_ == id) return;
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
    if (businesses_.size() < 2) {
        businessChipName_->setText(businesses_.empty() ? QString() : businesses_.front().name);
        showStackPage(businessControl_, businessChip_);
        return;
    }
    // The list is refilled only when it changed, so an open list is not disturbed.
    QStringList ids;
    for (const BusinessEntity& business : businesses_) ids << business.id + business.name;
    if (ids != listedBusinesses_) {
        listedBusinesses_ = ids;
        businessDropdown_->clear();
        for (const BusinessEntity& business : businesses_)
            businessDropdown_->addItem(business.name, business.id);
    }
    int index = -1;
    for (size_t i = 0; i < businesses_.size(); ++i) {
        if (selectedBusinessId_ && businesses_[i].id == *selectedBusinessId_) index = int(i);
    }
    if (businessDropdown_->currentIndex() != index) businessDropdown_->setCurrentIndex(index);
    businessDropdown_->setEnabled(!busy_);
    showStackPage(businessControl_, businessPicker_);
}

void PinLoginScreen::selectBusiness(const std::optional<QString>& businessId) {
    selectedBusinessId_ = businessId;
    selectedStaffId_.reset();
    pin_.clear();
    dropPinFocus();
    followStaffList();
    refreshBusinessControl();
    refresh();
}

void PinLoginScreen::selectStaff(const QString& staffId) {
    if (busy_) return;
    selectedStaffId_ = staffId;
    pin_.clear();
    refresh();
    // Once the PIN section is on screen.
    QPointer<PinLoginScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && isMounted(self)) self->focusPinEntry();
    });
}

void PinLoginScreen::backToStaff() {
    if (busy_) return;
    selectedStaffId_.reset();
    pin_.clear();
    dropPinFocus();
    refresh();
}

QWidget* PinLoginScreen::buildSections() {
    sections_ = new QStackedWidget(card_);
    auto page = [this](const char* name) {
        auto* section = new QWidget(sections_);
        section->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(section);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        sections_->addWidget(section);
        return section;
    };
    noBusinessPage_ = page("pinLoginEmptySection");

    staffErrorPage_ = page("pinLoginStaffError");

    loadingPage_ = page("pinLoginStaffLoading");
    auto* bar = new QProgressBar(loadingPage_);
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
    staffGrid_ = new StaffTileGrid(staffPage_);
    staff->addWidget(staffGrid_);

    pinPage_ = page("pinLoginPinSection");
    buildPinPage(static_cast<QVBoxLayout*>(pinPage_->layout()));
    return sections_;
}

void PinLoginScreen::buildPinPage(QVBoxLayout* layout) {
    QWidget* section = pinPage_;
    pinLabel_ =
        makeLabel(container_.read(appThemeProvider), QString(),
                  container_.read(appThemeProvider).textTheme.titleSmall, section, Tone::muted);
    pinLabel_->setObjectName(QStringLiteral("pinLoginSectionLabel"));
    layout->addWidget(pinLabel_);
    layout->addSpacing(16);
    auto* dots = new PinDotsRow(
        container_, [this](QKeyEvent* e) { return _handlePhysicalKey(e); },
        [this] {
            if (!busy_) focusPinEntry();
        },
        section);
    pinEntry_ = dots;
    layout->addWidget(dots);
    layout->addSpacing(16);

    auto* keypad = new QWidget(section);
    keypad->setObjectName(QStringLiteral("pinKeypad"));
    auto* keys = new QGridLayout(keypad);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setHorizontalSpacing(10);
    keys->setVerticalSpacing(10);
    const QString digits = QStringLiteral("1234567890");
    for (int i = 0; i < 10; ++i) {
        const QString digit(digits[i]);
        auto* key = new KeypadButton(container_.read(appThemeProvider), digit, keypad);
        key->setObjectName(QStringLiteral("pinKey") + digit);
        key->setAccessibleName(digit);
        connect(key, &QPushButton::clicked, this, [this, digit] { _appendDigit(digit); });
        // 0 sits under 8, between the empty corner and the erase key.
        keys->addWidget(key, i < 9 ? i / 3 : 3, i < 9 ? i % 3 : 1);
    }
    auto* erase = new KeypadButton(container_.read(appThemeProvider), QString(), keypad);
    erase->setObjectName(QStringLiteral("pinKeyBackspace"));
    erase->setIconSize(QSize(24, 24));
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

void PinLoginScreen::refreshSection() {
    const AppLocalizations& texts = textsFor(this);
    if (!selectedBusinessId_) {
        showStackPage(sections_, noBusinessPage_);
        return;
    }
    if (staff_.hasError() && !staff_.isLoading()) {
        // Logged once per failure, not on every refresh while it stands.
        if (staffError_ == nullptr || shownStaffError_ != staff_.error()) {
            shownStaffError_ = staff_.error();
            delete staffError_;
            staffError_ = new AppInlineErrorText(
                container_.read(appThemeProvider),
                texts.staffError(loggedUserFacingErrorText(
                    staff_.error(), QStringLiteral("Staff could not be loaded"))),
                staffErrorPage_);
            staffErrorPage_->layout()->addWidget(staffError_);
        }
        showStackPage(sections_, staffErrorPage_);
        return;
    }
    if (!staff_.hasValue()) {
        showStackPage(sections_, loadingPage_);
        return;
    }
    const std::vector<StaffEntity> members = activeStaff();
    if (members.empty()) {
        noStaffText_->setText(texts.noActiveStaffForBusiness());
        showStackPage(sections_, noStaffPage_);
        return;
    }
    if (selectedStaffId_) {
        pinLabel_->setText(texts.enterPin());
        showStackPage(sections_, pinPage_);
        return;
    }
    staffLabel_->setText(texts.whoIsSigningIn());
    // The tiles are made again only when the members or the language changed.
    QString key = texts.localeName();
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
            const QString id = member.id;
            connect(tile, &QAbstractButton::clicked, this, [this, id] { selectStaff(id); });
            grid->addTile(tile);
        }
    }
    for (QAbstractButton* tile : staffGrid_->findChildren<QAbstractButton*>()) {
        tile->setEnabled(!busy_);
    }
    showStackPage(sections_, staffPage_);
}

void PinLoginScreen::refreshPinSection() {
    if (pinEntry_ != nullptr) {
        auto* dots = static_cast<PinDotsRow*>(pinEntry_);
        dots->setFilled(int(pin_.size()));
        dots->setAccessibleName(textsFor(this).pinEnteredProgress(int(pin_.size()), kMaxPinLength));
        dots->setEnabled(true);
    }
    if (keypad_ != nullptr) {
        keypad_->setEnabled(!busy_);
        if (busy_) {
            auto* fade = new QGraphicsOpacityEffect(keypad_);
            fade->setOpacity(0.5);
            keypad_->setGraphicsEffect(fade);
        } else {
            keypad_->setGraphicsEffect(nullptr);
        }
    }
    if (unlockButton_ != nullptr) {
        auto* unlock = static_cast<BusyButton*>(unlockButton_);
        unlock->setEnabled(!busy_);
        unlock->setIdle(textsFor(this).unlock());
        unlock->setBusy(busy_);
    }
}

void PinLoginScreen::focusPinEntry() {
    if (pinEntry_ != nullptr) pinEntry_->setFocus(Qt::OtherFocusReason);
}

void PinLoginScreen::dropPinFocus() {
    if (pinEntry_ != nullptr && pinEntry_->hasFocus()) pinEntry_->clearFocus();
}

void PinLoginScreen::_appendDigit(const QString& digit) {
    if (busy_ || pin_.size() >= kMaxPinLength) return;
    // A light haptic impact would go here; desktops have none.
    pin_ += digit;
    refreshPinSection();
    focusPinEntry();
}

void PinLoginScreen::_backspace() {
    if (busy_ || pin_.isEmpty()) return;
    pin_.chop(1);
    refreshPinSection();
    focusPinEntry();
}

void PinLoginScreen::_clearPin() {
    if (pin_.isEmpty()) return;
    pin_.clear();
    refreshPinSection();
}

bool PinLoginScreen::_handlePhysicalKey(QKeyEvent* event) {
    if (busy_) return true;
    const QString label = event->text();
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
        default:
            return false;
    }
}

void PinLoginScreen::_login() {
    if (busy_) return;
    const AppLocalizations& texts = textsFor(this);
    if (!selectedBusinessId_) return AppSnackBar::warning(this, container_, texts.selectBusiness());
    if (!selectedStaffId_) return AppSnackBar::warning(this, container_, texts.selectYourAccount());
    if (pin_.trimmed().size() < kMinPinLength) {
        return AppSnackBar::warning(this, container_, texts.enterAtLeastDigits(kMinPinLength));
    }
    busy_ = true;
    refresh();

    const QString businessId = *selectedBusinessId_;
    const QString staffId = *selectedStaffId_;
    const QString pin = pin_;
    const auto finish = [this](std::exception_ptr error) {
        if (!isMounted(this)) return;
        if (error) {
            AppSnackBar::error(this, container_,
                               textsFor(this).unexpectedError(loggedUserFacingErrorText(
                                   error, QStringLiteral("PIN sign-in failed"))));
        }
        busy_ = false;
        refresh();
    };
    QFuture<std::optional<StaffEntity>> verified;
    try {
        verified = container_.read(staffRepositoryProvider)->verifyPin(businessId, pin, staffId);
    } catch (...) {
        return finish(std::current_exception());
    }
    whenFinished(verified, this,
                 [this, businessId, finish](QFuture<std::optional<StaffEntity>> done) {
                     try {
                         const std::optional<StaffEntity> staff = done.result();
                         if (!isMounted(this)) return;
                         if (!staff) {
                             _clearPin();
                             AppSnackBar::error(this, container_, textsFor(this).incorrectPin());
                             return finish(nullptr);
                         }
                         notifierOf(container_, selectedBusinessIdProvider).set(businessId);
                         whenFinished(notifierOf(container_, authSessionProvider).login(*staff),
                                      this, [finish](QFuture<void> signedIn) {
                                          try {
                                              signedIn.waitForFinished();
                                              finish(nullptr);
                                          } catch (...) {
                                              finish(std::current_exception());
                                          }
                                      });
                     } catch (...) {
                         finish(std::current_exception());
                     }
                 });
}

QString PinLoginScreen::_initialsForDisplayName(const QString& displayName) {
    const QString name = displayName.trimmed();
    if (name.isEmpty() || name == QStringLiteral("…")) return QStringLiteral("?");
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = name.split(spaces, Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return name.size() == 1 ? name.toUpper() : name.left(2).toUpper();
    }
    return (parts[0].left(1) + parts[1].left(1)).toUpper();
}

QString PinLoginScreen::_staffRoleLabel(StaffRole role) {
    const QString name = staffRoleName(role);
    return name.left(1).toUpper() + name.mid(1);
}
