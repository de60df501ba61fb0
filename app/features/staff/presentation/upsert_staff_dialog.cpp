/*
 * Builds the form that adds or edits a staff member, along with the tile picker for the role. A
 * tapped tile only reports its role; the dialog stores it and hands it back to the picker, which
 * redraws its tiles from that one value. Saving reads the fields, stops at the first rule they
 * break, then starts an asynchronous repository write with the buttons locked. When the write ends
 * with the dialog still showing, success closes it and failure unlocks it for another try.
 */
#include "features/staff/presentation/upsert_staff_dialog.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/app_config.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "core/utils/when_finished.h"
#include "features/staff/domain/pin_rules.h"
#include "features/staff/presentation/pin_field.h"
#include "features/staff/presentation/staff_role_label.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/management_page.h"
#include "shared/ui_motion.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The box of a chosen tile, the widest its label has to share.
constexpr char kChosenTileBox[] = "QToolButton { border: 2px solid; border-radius: 12px; }";
// Three tiles and the two 8 px gaps between them take 3 * 116 + 2 * 8 = 364 px, inside the 408 px
// that the margins leave of a 440 px dialog.
constexpr int kTileWidth = 116;
// The dialog's side margins, and the part of the end one that the body's scroll bar may take.
constexpr int kSide = 16;
// The column keeps kSide - kEndInset = 6 px at its end side and the header, body and button rows
// add these 10 px themselves, so their contents still end 16 px from the edge.
constexpr int kEndInset = 10;

// Margins with `end` px on the end side of `direction` and `start` on the other; a layout's
// own margins do not turn with the direction.
QMargins endSided(Qt::LayoutDirection direction, int start, int top, int end, int bottom) {
    // QMargins takes left, top, right, bottom. With start 16 and end 6, a left-to-right layout
    // gets 16 on the left and 6 on the right, a right-to-left one the reverse.
    return direction == Qt::RightToLeft ? QMargins(end, top, start, bottom)
                                        : QMargins(start, top, end, bottom);
}

// The icon of each role's choice tile.
AppIcon roleIcon(StaffRole role) {
    switch (role) {
        case StaffRole::cashier:
            return AppIcon::pointOfSale;
        case StaffRole::manager:
            return AppIcon::supervisorAccount;
        case StaffRole::admin:
            return AppIcon::adminPanelSettings;
        case StaffRole::waiter:
            return AppIcon::restaurant;
        case StaffRole::kitchen:
            return AppIcon::soupKitchen;
    }
    // Reached only by a value outside the cases above; each named role has returned by then.
    return AppIcon::person;
}

// A short accent bar and a bold caption above a group of fields.
QWidget* sectionLabel(const AppTheme& theme, const QString& text, QWidget* parent,
                      const QString& trailing = {}) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 2);
    layout->setSpacing(8);
    auto* bar = new QFrame(row);
    bar->setFixedSize(3, 16);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;")
                           .arg(theme.colorScheme.primary.name()));
    layout->addWidget(bar);
    auto* caption = makeLabel(theme, text, theme.textTheme.titleSmall, row);
    caption->setFont(fontOf(theme.textTheme.titleSmall, true));
    // A long caption beside its hint wraps rather than widening the 440 px dialog.
    caption->setWordWrap(true);
    // The stretch gives the caption all the width the bar and the hint leave, which pushes the
    // hint to the row's end.
    layout->addWidget(caption, 1);
    if (!trailing.isEmpty()) {
        layout->addWidget(makeLabel(theme, trailing, theme.textTheme.bodySmall, row, Tone::muted));
    }
    return row;
}

}  // namespace

// Tiles, blends and choices share one index, and the other methods rely on that. The colour scheme
// is kept by value because the blends repaint tiles after the constructor is done, when the
// caller's theme, a local in the dialog, may be gone.
RolePicker::RolePicker(const AppTheme& theme, bool restaurant, StaffRole selected, QWidget* parent)
    : QWidget(parent), scheme_(theme.colorScheme), selected_(selected) {
    setObjectName(QStringLiteral("rolePicker"));
    // This order is also the order of the tiles on the grid. The three roles are offered in any
    // case, so there is at least one tile for the label measurement to start from.
    choices_ = {StaffRole::cashier, StaffRole::manager, StaffRole::admin};
    if (restaurant) {
        choices_.push_back(StaffRole::waiter);
        choices_.push_back(StaffRole::kitchen);
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const AppLocalizations& texts = textsFor(parent);
    for (size_t i = 0; i < choices_.size(); ++i) {
        const StaffRole role = choices_[i];
        auto* tile = new QToolButton(this);
        tile->setObjectName(QStringLiteral("roleTile_") + staffRoleName(role));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setFixedSize(kTileWidth, 72);
        tile->setIconSize(QSize(24, 24));
        tile->setText(staffRoleLabel(texts, role));
        tile->setCheckable(true);
        // A checkable button toggles itself on a click. refresh() first puts the check marks back
        // to what selected_ says, so a tile shows as chosen only once the owner answers roleTapped
        // with setSelected().
        connect(tile, &QToolButton::clicked, this, [this, role] {
            refresh();
            emit roleTapped(role);
        });
        // Rows of three: index 2 lands in row 0, column 2, and index 4, the kitchen tile, in row
        // 1, column 1.
        grid->addWidget(tile, int(i) / 3, int(i) % 3);
        tiles_.push_back(tile);
        // The callback finds its tile by index, not by pointer, so the tile has to be in tiles_ at
        // the same position.
        looks_.push_back(new LookBlend(this, kSelectionMilliseconds,
                                       [this, i](double selected) { showSelection(i, selected); }));
    }
    // The measurement needs the tiles with their texts set, and refresh() builds each tile's font
    // from the result, so this stands between the two.
    labelFont_ = fittingLabelFont(theme.textTheme);
    refresh();
}

// Tries the fonts from the largest down, measuring each label in bold with the chosen tile's 2 px
// border, its widest look. It leaves trial fonts and a trial style on the tiles, so a refresh()
// has to follow.
QFont RolePicker::fittingLabelFont(const AppTextTheme& type) {
    // The tiles' width is the layout's; a long word ("Administrateur") cannot wrap, so the
    // label steps down the type scale instead.
    std::vector<QFont> steps{tiles_.front()->font()};
    // QFontInfo gives the pixel size even of a font set in points. A style joins only if it is
    // smaller than the last step kept: with a tile font of 12 px, a 12 px labelMedium is skipped
    // and an 11 px labelSmall is taken.
    for (const AppTextStyle* style : {&type.labelMedium, &type.labelSmall}) {
        if (style->pixelSize < QFontInfo(steps.back()).pixelSize()) steps.push_back(style->font());
    }
    for (QToolButton* tile : tiles_) {
        tile->setStyleSheet(kChosenTileBox);
    }
    for (const QFont& step : steps) {
        QFont bold = step;
        bold.setBold(true);
        const bool fits = std::all_of(tiles_.begin(), tiles_.end(), [&bold](QToolButton* tile) {
            tile->setFont(bold);
            return tile->sizeHint().width() <= tile->width();
        });
        // The step is returned without the bold used for measuring; refresh() adds that to the
        // chosen tile alone.
        if (fits) return step;
    }
    // Nothing fitted, so the smallest step is used although the longest label is still wider than
    // its tile.
    return steps.back();
}

double RolePicker::shownSelection(StaffRole role) const {
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i] == role) return looks_[i]->shown();
    }
    // A role without a tile counts as unselected.
    return 0;
}

// Emits nothing, so the dialog can call it from its roleTapped handler without starting a loop.
void RolePicker::setSelected(StaffRole role) {
    selected_ = role;
    refresh();
}

QToolButton* RolePicker::tileFor(StaffRole role) const {
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i] == role) return tiles_[i];
    }
    // Null for a role that is not offered, such as waiter outside a restaurant; callers have to
    // check.
    return nullptr;
}

// Brings every tile in line with selected_. Check mark and font change here at once, while the
// colours are only given a target, 1 or 0, which their blend moves to through showSelection().
void RolePicker::refresh() {
    for (size_t i = 0; i < choices_.size(); ++i) {
        const bool on = choices_[i] == selected_;
        QToolButton* tile = tiles_[i];
        tile->setChecked(on);
        // The label's weight and the border's width change at once, so the tile keeps its
        // size while its colours blend.
        QFont font = labelFont_;
        font.setBold(on);
        tile->setFont(font);
        looks_[i]->moveTo(on ? 1 : 0);
    }
}

// Draws one tile at a point of its blend, 0 being unselected and 1 selected. The border's width
// comes from selected_ instead of the blend, so it is 1 or 2 px and nothing between, even halfway
// through the colours.
void RolePicker::showSelection(size_t tile, double selected) {
    const AppColorScheme& scheme = scheme_;
    const bool on = choices_[tile] == selected_;
    const QColor fg = blendedColor(scheme.onSurfaceVariant, scheme.primary, selected);
    tiles_[tile]->setIcon(appIcon(roleIcon(choices_[tile]), fg));
    // The whole style sheet is replaced at each step, which also removes the box set for
    // measuring. HexArgb keeps a colour's alpha, which the plain name() would drop.
    tiles_[tile]->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: %3px solid %4; "
                       "border-radius: 12px; }")
            .arg(blendedColor(scheme.surfaceContainerLow, scheme.primaryContainer, selected)
                     .name(QColor::HexArgb),
                 blendedColor(scheme.onSurfaceVariant, scheme.onPrimaryContainer, selected)
                     .name(QColor::HexArgb),
                 on ? QStringLiteral("2") : QStringLiteral("1"),
                 blendedColor(scheme.outlineVariant, scheme.primary, selected)
                     .name(QColor::HexArgb)));
}

// A `member` makes this the edit form, none the add form. role_ is read from member_, not from the
// parameter, which has been moved from by then; this relies on member_ being declared before role_
// in the class. A new member starts as cashier.
UpsertStaffDialog::UpsertStaffDialog(ProviderContainer& container, QString businessId,
                                     std::optional<StaffEntity> member, QWidget* parent)
    : QDialog(parent),
      container_(container),
      businessId_(std::move(businessId)),
      member_(std::move(member)),
      role_(member_ ? member_->role : StaffRole::cashier) {
    setObjectName(QStringLiteral("upsertStaffDialog"));
    const AppLocalizations& texts = textsFor(parent);
    const AppTheme theme = container_.read(appThemeProvider);
    const bool edit = member_.has_value();
    setWindowTitle(edit ? texts.editStaffMember() : texts.addStaffMember());
    setMaximumWidth(440);
    // At most 88 % of the usable screen height, so 880 px of 1000. Beyond that the body scrolls,
    // while the header and the buttons, which lie outside the scroll area, stay in view.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setMaximumHeight(int(screen->availableGeometry().height() * 0.88));
    }
    auto* column = new QVBoxLayout(this);
    // Narrower sides than the top leave the fields room for the longer hints ("Leer lassen,
    // um die aktuelle beizubehalten"). Part of the end side is the rows' own, so that the
    // body's scroll bar, when the screen is too low for the whole body, takes its width from
    // there rather than from the fields.
    const Qt::LayoutDirection direction = layoutDirection();
    column->setContentsMargins(endSided(direction, kSide, 20, kSide - kEndInset, 16));
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(endSided(direction, 0, 0, kEndInset, 0));
    header->setSpacing(12);
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("staffDialogBadge"));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        appIcon(edit ? AppIcon::manageAccounts : AppIcon::personAdd, theme.colorScheme.primary)
            .pixmap(24, 24));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                             .arg(theme.colorScheme.primaryContainer.name()));
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    auto* title = makeLabel(theme, edit ? texts.editStaffMember() : texts.addStaffMember(),
                            theme.textTheme.titleLarge, this);
    title->setObjectName(QStringLiteral("staffDialogTitle"));
    title->setFont(fontOf(theme.textTheme.titleLarge, true));
    titles->addWidget(title);
    titles->addWidget(makeLabel(theme,
                                edit ? texts.updateStaffDetails() : texts.createTeamMemberAccount(),
                                theme.textTheme.bodyMedium, this, Tone::muted));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(endSided(direction, 0, 0, kEndInset, 0));
    fields->setSpacing(8);
    fields->addWidget(sectionLabel(theme, texts.displayName(), body));
    name_ = new QLineEdit(edit ? member_->displayName : QString(), body);
    name_->setObjectName(QStringLiteral("staffNameField"));
    name_->setPlaceholderText(texts.eGJaneSmith());
    name_->addAction(appIcon(AppIcon::person, theme.colorScheme.onSurfaceVariant, 20),
                     QLineEdit::LeadingPosition);
    fields->addWidget(name_);
    fields->addWidget(sectionLabel(theme, texts.role(), body));
    const bool restaurant = container_.read(appConfigProvider).isRestaurant();
    roles_ = new RolePicker(theme, restaurant, role_, body);
    // role_ is what save() writes. If a member's stored role has no tile, role_ keeps it until a
    // tile is tapped, so changing only the name leaves the role as it was.
    connect(roles_, &RolePicker::roleTapped, this, [this](StaffRole role) {
        role_ = role;
        roles_->setSelected(role);
    });
    fields->addWidget(roles_);
    fields->addWidget(sectionLabel(theme, edit ? texts.newPinOptional() : texts.pin4To8Digits(),
                                   body, texts.pinLengthHint()));
    pin_ = new PinField(theme.colorScheme, body);
    pin_->setObjectName(QStringLiteral("staffPinField"));
    pin_->setPlaceholderText(edit ? texts.leaveBlankToKeepCurrent() : QStringLiteral("••••"));
    fields->addWidget(pin_);
    auto* confirmCaption = makeLabel(theme, edit ? texts.confirmNewPin() : texts.confirmPin(),
                                     theme.textTheme.bodySmall, body, Tone::muted);
    fields->addWidget(confirmCaption);
    confirm_ = new PinField(theme.colorScheme, body);
    confirm_->setObjectName(QStringLiteral("staffConfirmPinField"));
    confirm_->setPlaceholderText(edit ? texts.confirmNewPin() : texts.reEnterPin());
    fields->addWidget(confirm_);
    fields->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    QScrollBar* bar = scroll->verticalScrollBar();
    // A maximum of 0 means the whole body fits and the full inset applies. Otherwise the bar's
    // width comes off the inset: a bar of 8 px leaves 2, and one of 14 px leaves 0, with the
    // fields giving up the other 4.
    connect(bar, &QScrollBar::rangeChanged, body, [fields, bar, direction](int, int most) {
        const int barWidth = most > 0 ? bar->sizeHint().width() : 0;
        fields->setContentsMargins(endSided(direction, 0, 0, std::max(0, kEndInset - barWidth), 0));
    });

    auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons->setContentsMargins(endSided(direction, 0, 0, kEndInset, 0));
    buttons->setSpacing(12);
    cancel_ = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel_->setObjectName(QStringLiteral("staffDialogCancel"));
    setButtonVariant(cancel_, AppButtonVariant::outlined);
    // Cancel is the row's first item: it leads when the buttons stand side by side and lies at the
    // bottom when the direction becomes bottom to top.
    buttons->addWidget(cancel_, 1);
    save_ = new BusyButton(theme.colorScheme, this);
    save_->setIdle(edit ? texts.saveChanges() : texts.addStaff());
    save_->setObjectName(QStringLiteral("staffDialogSave"));
    setButtonVariant(save_, AppButtonVariant::filled);
    buttons->addWidget(save_, 1);
    // Enter in any field saves, as the button does: as the dialog's first button Cancel would
    // otherwise be its default and close it, adding nobody. A focused Cancel still takes it.
    save_->setDefault(true);
    // Two buttons share the dialog's width: narrower insets than a lone filled button leave
    // room for the longer labels ("Mitarbeiter hinzufügen").
    const int half = (maximumWidth() - 2 * kSide - buttons->spacing()) / 2;
    // With the 440 px maximum, half is (440 - 32 - 12) / 2 = 198 px. One button wider than that is
    // enough to stack both.
    bool sideBySide = true;
    for (QPushButton* button : {cancel_, static_cast<QPushButton*>(save_)}) {
        button->setStyleSheet(QStringLiteral("padding-left: 12px; padding-right: 12px;"));
        // Applies the new padding now; otherwise the size hint on the next line could still be
        // that of the old insets.
        button->ensurePolished();
        sideBySide = sideBySide && button->sizeHint().width() <= half;
    }
    // A label longer than half the dialog ("Enregistrer les modifications") keeps its size and
    // the two buttons, still of one width, stand one above the other, the save button on top.
    if (!sideBySide) buttons->setDirection(QBoxLayout::BottomToTop);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!saving_) reject();
    });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    // Comes after all the content is in place, since the height is taken from the layout's hint;
    // the maximum height set above still caps it.
    resize(440, sizeHint().height());
    // The dialog opens in its first field, so the first letters typed are the name's.
    name_->setFocus(Qt::OtherFocusReason);
}

// The parent, if there is one, so that a notice does not vanish with the dialog. The cast is
// needed because a const method hands out the dialog itself as a widget that can be changed.
QWidget* UpsertStaffDialog::notices() const {
    return parentWidget() != nullptr ? parentWidget() : const_cast<UpsertStaffDialog*>(this);
}

void UpsertStaffDialog::setSaving(bool saving) {
    saving_ = saving;
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    save_->setBusy(saving);
}

// Checks the trimmed input in a fixed order and reports only the first problem, leaving the form
// open as it was. Only input that passes every check locks the buttons and reaches the repository.
void UpsertStaffDialog::save() {
    // The disabled button is not enough, as save() is public and can be called without it; this
    // keeps a second write from starting beside a running one.
    if (saving_) return;
    const AppLocalizations& texts = textsFor(notices());
    const QString name = name_->text().trimmed();
    const QString pin = pin_->text().trimmed();
    const QString confirmation = confirm_->text().trimmed();
    // Either field counts. A confirmation typed beside an empty PIN is therefore checked like a
    // new PIN and not taken for "keep the current one".
    const bool newPin = !pin.isEmpty() || !confirmation.isEmpty();
    if (name.isEmpty()) {
        AppSnackBar::warning(notices(), container_, texts.enterDisplayName());
        return;
    }
    if (newPin) {
        if (!isValidPinLength(pin)) {
            AppSnackBar::warning(notices(), container_, texts.pinMustBe4To8Digits());
            return;
        }
        if (pin != confirmation) {
            AppSnackBar::warning(notices(), container_, texts.pinsDoNotMatch());
            return;
        }
    }
    // Only an existing member can go without a PIN, as there is a current one to keep.
    if (!member_ && !newPin) {
        AppSnackBar::warning(notices(), container_, texts.pinRequiredForNewStaff());
        return;
    }
    setSaving(true);
    // Declared outside the try because it is handed on after it. The catch returns, so this empty
    // future is never waited for.
    QFuture<void> write;
    try {
        auto repository = container_.read(staffRepositoryProvider);
        if (member_) {
            // An empty optional stands for "no new PIN". Both branches drop the returned entity
            // with then(), which gives them the common type QFuture<void>; a failed write skips
            // that step and carries its exception on to the handler below.
            write = repository
                        ->updateProfile(businessId_, name,
                                        newPin ? std::optional<QString>(pin) : std::nullopt, role_,
                                        member_->id)
                        .then([](const std::optional<StaffEntity>&) {});
        } else {
            write =
                repository->create(businessId_, name, pin, role_).then([](const StaffEntity&) {});
        }
    } catch (...) {
        // Catches what is thrown while the write is being started; a failure of the running write
        // arrives in the handler below instead.
        AppSnackBar::error(notices(), container_,
                           texts.unexpectedError(userFacingErrorText(std::current_exception())));
        setSaving(false);
        return;
    }
    whenFinished(write, this, [this](QFuture<void> done) {
        // The dialog may have been closed while the write ran. In that case the outcome is
        // dropped: there is nothing left to accept, and a failure raises no notice.
        const bool shown = isVisible();
        try {
            // The write has already ended, so this does not block; it is here to rethrow a stored
            // exception into the catch.
            done.waitForFinished();
            if (shown) {
                setSaving(false);
                accept();
            }
        } catch (...) {
            if (!shown) return;
            AppSnackBar::error(
                notices(), container_,
                textsFor(notices()).unexpectedError(userFacingErrorText(std::current_exception())));
            // Unlocks the form with its input intact, so the user can correct it or try again.
            setSaving(false);
        }
    });
}

// Without a `member` the dialog adds one. accept() runs only after a successful write, so the
// dialog's accepted signal tells the caller that something was saved.
UpsertStaffDialog* openUpsertStaffDialog(ProviderContainer& container, const QString& businessId,
                                         std::optional<StaffEntity> member, QWidget* parent) {
    auto* dialog = new UpsertStaffDialog(container, businessId, std::move(member), parent);
    // The returned pointer dangles once the dialog has closed; a caller that keeps it longer needs
    // a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}
