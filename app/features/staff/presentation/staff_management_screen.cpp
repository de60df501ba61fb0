/*
 * Builds the staff administration page and the cards it lists. setFlow() receives the access gate,
 * the texts, the feed to follow and the redraw; the account feed, the search field and the
 * disabled switch all lead to refreshBody(), which counts the whole list, filters it and syncs one
 * card per shown member. Cards only emit requests, and the screen answers them with the edit
 * dialog or a confirmed write. relayout() moves the same panels between one and two columns as the
 * width crosses kWideLayout.
 */
#include "features/staff/presentation/staff_management_screen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/staff_session_providers.h"
#include "features/staff/domain/staff_list_filter.h"
#include "features/staff/presentation/staff_role_label.h"
#include "features/staff/presentation/upsert_staff_dialog.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/app_switch.h"
#include "shared/avatar.h"
#include "shared/centred_box.h"
#include "shared/confirm_dialog.h"
#include "shared/flow_layout.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Every member of a business, disabled ones included, by display name. Kept while the
// container lives, so reopening the page shows the list at once.
const StaffForBusinessFamily staffWithInactiveProvider(
    QStringLiteral("_staffWithInactiveProvider"), [](Ref& ref, const QString& businessId) {
        // Inactive accounts are always requested, because the counts need them and the switch then
        // filters the loaded list without another query.
        return ref.watch(staffRepositoryProvider)->watchForBusiness(businessId, true);
    });

// Uses a single letter, unlike the profile page, which takes two: "anna Berg" gives "A", and an
// empty name gives "?".
QString avatarLetter(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QFrame* makeCard(QWidget* parent, const QString& objectName) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    markAsCard(card);
    return card;
}

// Creates the pill without text, which refreshBody() fills in; the colours are written into the
// style sheet once, from the theme passed here.
QLabel* makePill(const AppTheme& theme, QWidget* parent, const QString& objectName) {
    auto* pill = makeLabel(theme, QString(), theme.textTheme.labelLarge, parent);
    pill->setObjectName(objectName);
    const AppColorScheme& scheme = theme.colorScheme;
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; "
                                       "padding: 4px 12px; }")
                            .arg(scheme.surfaceContainerHigh.name(), scheme.onSurface.name()));
    return pill;
}

}  // namespace

// Builds the card without any member data; show() fills it in. The two click handlers read member_
// at the moment of the press, so a card that has been filled again emits the member it shows now,
// not the one it started with.
StaffCard::StaffCard(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), scheme_(theme.colorScheme) {
    setObjectName(QStringLiteral("staffCard"));
    markAsCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    avatar_ = new Avatar(theme, QString(), 40, this);
    avatar_->setObjectName(QStringLiteral("staffAvatar"));
    top->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    name_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    name_->setObjectName(QStringLiteral("staffName"));
    name_->setFont(fontOf(theme.textTheme.titleMedium, true));
    names->addWidget(name_);
    role_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, this, Tone::muted);
    role_->setObjectName(QStringLiteral("staffRole"));
    names->addWidget(role_);
    // The stretch gives the names the spare width, which keeps the status label at the right edge.
    top->addLayout(names, 1);
    status_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, this);
    status_->setObjectName(QStringLiteral("staffStatus"));
    top->addWidget(status_, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    edit_ = new QPushButton(this);
    edit_->setObjectName(QStringLiteral("staffEditButton"));
    setButtonVariant(edit_, AppButtonVariant::outlined);
    actions->addWidget(edit_, 1);
    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("staffToggleButton"));
    setButtonVariant(toggle_, AppButtonVariant::tonal);
    actions->addWidget(toggle_, 1);
    column->addLayout(actions);
    connect(edit_, &QPushButton::clicked, this, [this] { emit editRequested(member_); });
    connect(toggle_, &QPushButton::clicked, this, [this] { emit toggleRequested(member_); });
}

// Rewrites each text, icon and colour that depends on the member or the language, so it can be
// called again on a card already in use. The member is copied first, since the signals send that
// copy.
void StaffCard::show(const StaffEntity& member, bool isSelf) {
    member_ = member;
    const AppLocalizations& texts = textsFor(this);
    const AppColorScheme& scheme = scheme_;
    avatar_->setInitials(avatarLetter(member.displayName));
    name_->setText(member.displayName);
    role_->setText(staffRoleLabel(texts, member.role));
    status_->setText(member.isActive ? texts.active() : texts.disabled());
    const QColor fg = member.isActive ? QColor(0x10, 0xB9, 0x81) : scheme.onErrorContainer;
    const QColor bg =
        member.isActive ? withOpacity(QColor(0xD1, 0xFA, 0xE5), 0.5) : scheme.errorContainer;
    // HexArgb keeps the alpha of the half-transparent green; name() without it would drop the
    // alpha and paint the background solid.
    status_->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; }")
            .arg(fg.name(), bg.name(QColor::HexArgb)));
    const QColor iconColor = scheme.onSurface;
    edit_->setText(texts.edit());
    edit_->setIcon(appIcon(AppIcon::edit, iconColor, 20));
    toggle_->setText(member.isActive ? texts.disable() : texts.enable());
    toggle_->setIcon(
        appIcon(member.isActive ? AppIcon::block : AppIcon::checkCircle, iconColor, 20));
    // Blocks just one case, disabling your own active account. Other members' cards stay enabled
    // in both states, and toggleActive() makes the same check again.
    toggle_->setEnabled(!(isSelf && member.isActive));
}

// Creates the widgets first, without their texts, and wires them up afterwards. The order matters:
// relayout() dereferences the three panels, and the callbacks given to setFlow() use the labels,
// the search field and cards_, so all of these must exist before the last lines of the constructor
// run.
StaffManagementScreen::StaffManagementScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("staff"), parent),
      container_(container),
      staff_(staffWithInactiveProvider) {
    setObjectName(QStringLiteral("staffManagementScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    setRefusedNotice(refusedText(), ListNoticePlace::ownPage);
    page()->setObjectName(QStringLiteral("staffAdminPage"));
    page()->addTrailing(new AppBarAccountSlot);
    connect(page()->floatingButton(), &QPushButton::clicked, this, [this] {
        // Without a current business there is nothing to add an account to, so the press does
        // nothing.
        if (businessId()) showAddDialog(*businessId());
    });

    content_ = new QWidget(this);
    contentRow_ = new QHBoxLayout(content_);
    contentRow_->setContentsMargins(16, 12, 16, 0);
    contentRow_->setSpacing(16);
    sideScroll_ = makeScrollColumn(content_, &sideColumn_, 12);
    sideScroll_->setObjectName(QStringLiteral("staffSideColumn"));
    sideScroll_->setFixedWidth(340);
    contentRow_->addWidget(sideScroll_);
    mainScroll_ = makeScrollColumn(content_, &mainColumn_, 12);
    mainScroll_->setObjectName(QStringLiteral("staffMainColumn"));
    // The side column stays at its fixed width, and the stretch hands the remaining width to this
    // one.
    contentRow_->addWidget(mainScroll_, 1);

    headerPanel_ = makeCard(content_, QStringLiteral("staffHeaderPanel"));
    auto* header = new QVBoxLayout(headerPanel_);
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(6);
    headerTitle_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, headerPanel_);
    headerTitle_->setFont(fontOf(theme.textTheme.titleLarge, true));
    // "Zugriffskontrolle für das Team" is wider than the 340 px side column.
    headerTitle_->setWordWrap(true);
    header->addWidget(headerTitle_);
    headerText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, headerPanel_, Tone::muted);
    headerText_->setWordWrap(true);
    header->addWidget(headerText_);
    // The pills wrap, so that longer labels keep within the 340 px side column.
    auto* pillsHost = new QWidget(headerPanel_);
    auto* pills = new FlowLayout(pillsHost, 8);
    totalPill_ = makePill(theme, pillsHost, QStringLiteral("staffTotalPill"));
    activePill_ = makePill(theme, pillsHost, QStringLiteral("staffActivePill"));
    disabledPill_ = makePill(theme, pillsHost, QStringLiteral("staffDisabledPill"));
    pills->addWidget(totalPill_);
    pills->addWidget(activePill_);
    pills->addWidget(disabledPill_);
    header->addWidget(pillsHost);

    filterCard_ = makeCard(content_, QStringLiteral("staffFilterCard"));
    auto* filter = new QVBoxLayout(filterCard_);
    filter->setContentsMargins(16, 16, 16, 16);
    filter->setSpacing(10);
    search_ = new QLineEdit(filterCard_);
    search_->setObjectName(QStringLiteral("staffSearchField"));
    search_->setClearButtonEnabled(true);
    search_->addAction(appIcon(AppIcon::search, theme.colorScheme.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    filter->addWidget(search_);
    showDisabled_ = newAppSwitch(filterCard_, QStringLiteral("staffShowDisabledSwitch"));
    // Done before toggled is connected below; otherwise this call would run refreshBody() while
    // the list panel and cards_ do not exist yet.
    showDisabled_->setChecked(showDisabledFlag_);
    filter->addWidget(showDisabled_);
    // The text is stored as typed; applyStaffFilters() trims and lowers its own copy at each
    // redraw.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        refreshBody();
    });
    connect(showDisabled_, &QCheckBox::toggled, this, [this](bool on) {
        showDisabledFlag_ = on;
        refreshBody();
    });

    listPanel_ = new QFrame(content_);
    listPanel_->setObjectName(QStringLiteral("staffListPanel"));
    auto* list = new QVBoxLayout(listPanel_);
    // relayout() later changes the other three margins between 0 and 12 but keeps the 88 px at the
    // bottom.
    list->setContentsMargins(0, 0, 0, 88);
    list->setSpacing(0);
    cardsHost_ = new QWidget(listPanel_);
    cardsGrid_ = new QGridLayout(cardsHost_);
    cardsGrid_->setContentsMargins(0, 0, 0, 0);
    cardsGrid_->setSpacing(10);
    list->addWidget(cardsHost_);
    empty_ = makeCard(listPanel_, QStringLiteral("staffEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(24, 32, 24, 32);
    auto* emptyIcon = new AppIconWidget(AppIcon::groupOff, 42, empty_);
    emptyIcon->setColor(theme.colorScheme.outline);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyText_ = makeLabel(theme, QString(), theme.textTheme.bodyLarge, empty_, Tone::muted);
    emptyText_->setObjectName(QStringLiteral("staffEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    list->addWidget(empty_);
    // The cards sit in cardsGrid_ but are looked up by account id, so the grid has to exist before
    // this object is made.
    cards_ = std::make_unique<KeyedWidgetList<StaffCard>>(cardsGrid_);

    auto* centred = new CentredBox(1200, this);
    centred->row()->addWidget(content_);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContent(centred);

    // The gate below reads both of these providers, so its answer can change with either of them.
    refreshOn(signedInStaffProvider);
    refreshOn(staffBusinessIdProvider);
    // laidOut_ is still false, so this first call places the panels whatever the current width is.
    relayout();
    setFlow({
        [this] {
            const std::optional<StaffEntity> me = container_.read(signedInStaffProvider);
            const std::optional<QString> businessId = container_.read(staffBusinessIdProvider);
            // Has to come before the role check, because `me` may be none and is dereferenced
            // there.
            if (!businessId || !me) return ListGate::noBusiness();
            // Admin is the one role that gets in; a manager is refused like a cashier.
            if (me->role != StaffRole::admin) return ListGate::refused();
            return ListGate::open(*businessId);
        },
        [this](const AppLocalizations& texts) {
            page()->setTitle(texts.staffManagement());
            refusedText()->setText(texts.onlyAdministratorsCanManageStaff());
            QPushButton* add = page()->floatingButton();
            add->setText(texts.addStaff());
            add->setIcon(appIcon(AppIcon::personAdd,
                                 container_.read(appThemeProvider).colorScheme.onPrimary, 22));
            headerTitle_->setText(texts.teamAccessControl());
            headerText_->setText(texts.staffAccessControlDescription());
            search_->setPlaceholderText(texts.searchByNameOrRole());
            search_->setToolTip(texts.searchByNameOrRole());
            showDisabled_->setText(texts.showDisabledStaff());
        },
        [this](const std::optional<QString>& id) {
            // The feed gets refreshBody() as its callback, so new account data takes the same path
            // as a change of the search text or the switch.
            staff_.follow(container_, id, [this] { refreshBody(); });
        },
        [this] { refreshBody(); },
    });
}

// Redraws what depends on the accounts: the three counts, the cards and the empty state. It can be
// called at any time after construction, since it returns early without a business and whenever
// showState() gives false.
void StaffManagementScreen::refreshBody() {
    if (!businessId()) return;
    const AppLocalizations& texts = textsFor(this);
    // Has to run before the list is read: staff_.value().value() below is reached only once
    // showState() has returned true.
    if (!showState(
            staff_.value(),
            [&texts](const QString& error) { return texts.couldNotLoadStaff(error); },
            staff_.retry(container_))) {
        return;
    }
    showContent();
    const std::vector<StaffEntity>& all = staff_.value().value();
    // Counts the unfiltered list, so the pills ignore search and switch. With 6 accounts, 2 of
    // them disabled, and the switch off, they read 6, 4 and 2 while four cards are shown.
    const StaffCounts counts = countStaff(all);
    totalPill_->setText(texts.total() + QStringLiteral(": ") + QString::number(counts.total));
    activePill_->setText(texts.active() + QStringLiteral(": ") + QString::number(counts.active));
    disabledPill_->setText(texts.disabled() + QStringLiteral(": ") +
                           QString::number(counts.disabled));

    const std::vector<StaffEntity> shown = applyStaffFilters(all, searchText_, showDisabledFlag_);
    const std::optional<StaffEntity> me = container_.read(signedInStaffProvider);
    std::vector<QString> keys;
    // Keys are pushed in the order of `shown`, so the index that the fill callback receives picks
    // the member belonging to that key.
    for (const StaffEntity& member : shown) keys.push_back(member.id);
    cards_->sync(
        keys, 1,
        [this](QWidget* parent) {
            auto* card = new StaffCard(container_.read(appThemeProvider), parent);
            // The signals are connected where the card is created, not where it is filled. Filling
            // runs at every redraw, and connecting there would add one more connection each time,
            // so that one press would open several dialogs.
            connect(card, &StaffCard::editRequested, this, &StaffManagementScreen::showEditDialog);
            connect(card, &StaffCard::toggleRequested, this, &StaffManagementScreen::toggleActive);
            return card;
        },
        [&](StaffCard* card, int index) {
            // With nobody signed in, `me` is none and no card counts as the user's own.
            card->show(shown[index], me && me->id == shown[index].id);
        });
    cardsHost_->setVisible(!shown.empty());
    empty_->setVisible(shown.empty());
    // Tells an empty business from a filter without matches. No accounts at all asks for the first
    // member, while three accounts and the search "zzz" report that nothing matches.
    emptyText_->setText(all.empty() ? texts.noStaffYetAddFirstTeamMember()
                                    : texts.noStaffMatchSearchFilter());
}

void StaffManagementScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    relayout();
}

// Moves the three panels between the columns instead of rebuilding them, so the search text and
// the cards survive a resize. Work is done only when the limit is crossed: 979 px gives one column
// and 980 px two, and going from 1000 to 1200 px changes nothing.
void StaffManagementScreen::relayout() {
    const bool wide = width() >= kWideLayout;
    // wide_ starts as false, so without laidOut_ a narrow first call would look unchanged and
    // leave the panels in no column.
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    wide_ = wide;
    // Taken out of both columns, whichever holds them now: removeWidget() does nothing for a
    // widget that the layout lacks, and it neither deletes nor hides the one it removes.
    sideColumn_->removeWidget(headerPanel_);
    sideColumn_->removeWidget(filterCard_);
    mainColumn_->removeWidget(headerPanel_);
    mainColumn_->removeWidget(filterCard_);
    mainColumn_->removeWidget(listPanel_);
    if (wide) {
        // The fixed indexes put the panels ahead of anything else the column holds.
        sideColumn_->insertWidget(0, headerPanel_);
        sideColumn_->insertWidget(1, filterCard_);
        mainColumn_->insertWidget(0, listPanel_);
    } else {
        mainColumn_->insertWidget(0, headerPanel_);
        mainColumn_->insertWidget(1, filterCard_);
        mainColumn_->insertWidget(2, listPanel_);
    }
    // In the one-column layout nothing is left in the side column, so hiding it gives its 340 px
    // to the main column.
    sideScroll_->setVisible(wide);
    listPanel_->layout()->setContentsMargins(wide ? 12 : 0, wide ? 12 : 0, wide ? 12 : 0, 88);
}

// Reads the names from the laid-out cards rather than from the data, in the grid's item order.
// isVisibleTo() asks whether the host would show if this screen did, so the result does not depend
// on the screen being open. A hidden host gives an empty list.
QStringList StaffManagementScreen::listedNames() const {
    QStringList names;
    if (!cardsHost_->isVisibleTo(this)) return names;
    for (int i = 0; i < cardsGrid_->count(); ++i) {
        // Layout items without a widget, such as spacers, give null here and are skipped.
        if (auto* card = qobject_cast<StaffCard*>(cardsGrid_->itemAt(i)->widget())) {
            names << card->member().displayName;
        }
    }
    return names;
}

// The id is the same key that refreshBody() hands to sync().
StaffCard* StaffManagementScreen::cardFor(const QString& staffId) const {
    return cards_->widgetFor(staffId);
}

void StaffManagementScreen::showAddDialog(const QString& businessId) {
    // std::nullopt takes the place of the member, since there is no account to edit yet.
    openUpsertStaffDialog(container_, businessId, std::nullopt, this);
}

void StaffManagementScreen::showEditDialog(const StaffEntity& member) {
    // Uses the business stored with the account, not the page's current one, so the edit stays
    // with the business the account belongs to.
    openUpsertStaffDialog(container_, member.businessId, member, this);
}

// Works in three steps: a question, the write and the report of its result. The later two run
// after this method has returned, so their callbacks carry their own copies of the member and of
// the state to write, and a redraw in between cannot change what was confirmed.
void StaffManagementScreen::toggleActive(const StaffEntity& member) {
    const AppLocalizations& texts = textsFor(this);
    const std::optional<StaffEntity> me = container_.read(signedInStaffProvider);
    // Repeats the rule behind the disabled button, because this method is public and can be
    // reached without a card.
    if (me && me->id == member.id && member.isActive) {
        AppSnackBar::warning(this, container_, texts.cannotDisableOwnAccount());
        return;
    }
    // The target state comes from the member as it was when the request was made: an active
    // account gets false, a disabled one true.
    const bool next = !member.isActive;
    // Lowered because the verb goes into the question text: "Disable" becomes "disable".
    const QString verb = (next ? texts.enable() : texts.disable()).toLower();
    ConfirmRequest request;
    request.title = next ? texts.enableStaffAccount() : texts.disableStaffAccount();
    request.text = texts.areYouSureEnableDisableStaff(verb, member.displayName);
    request.cancelLabel = texts.cancel();
    request.confirmLabel = next ? texts.enable() : texts.disable();
    QPointer<StaffManagementScreen> self(this);
    askToConfirm(this, container_.read(appThemeProvider), request, [self, member, next](bool yes) {
        // The screen may be destroyed while the question is open; the guarded pointer is then null
        // and the answer is dropped without a write.
        if (!yes || !self) return;
        QFuture<std::optional<StaffEntity>> write;
        // Catches what is thrown while the write is being started. An exception stored in the
        // future itself surfaces later, at waitForFinished().
        try {
            write = self->container_.read(staffRepositoryProvider)
                        ->setActive(member.businessId, next, member.id);
        } catch (...) {
            AppSnackBar::error(
                self, self->container_,
                textsFor(self).unexpectedError(userFacingErrorText(std::current_exception())));
            return;
        }
        whenFinished(write, self.data(),
                     [self, member, next](QFuture<std::optional<StaffEntity>> done) {
                         const AppLocalizations& t = textsFor(self);
                         try {
                             // Called for its side effect: it rethrows an exception stored in the
                             // future, so that a failed write reaches the catch branch instead of
                             // the success message.
                             done.waitForFinished();
                             AppSnackBar::success(self, self->container_,
                                                  next ? t.staffEnabled(member.displayName)
                                                       : t.staffDisabled(member.displayName));
                         } catch (...) {
                             AppSnackBar::error(
                                 self, self->container_,
                                 t.unexpectedError(userFacingErrorText(std::current_exception())));
                         }
                     });
    });
}

QWidget* createStaffManagementScreen(ProviderContainer& container, QWidget* parent) {
    return new StaffManagementScreen(container, parent);
}
