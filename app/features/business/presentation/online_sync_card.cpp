/*
 * Shows online sync as a card: a switch, a progress row and at most one of two tiles, either a
 * note that the pairing code is being prepared or the code with a button to regenerate it. The
 * card decides nothing itself. Clicks go out as the signals `toggled` and `regenerateRequested`,
 * and the owner answers by calling show() with a State, from which the whole look is derived.
 * retranslate() sets the texts that depend on the language and leaves the state alone, so either
 * can be called again without the other.
 */
#include "features/business/presentation/online_sync_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/utils/sync_codes.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_switch.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

namespace {

// A title over a muted subtitle.
QVBoxLayout* titled(const AppTheme& theme, QWidget* parent, QLabel*& title, QLabel*& subtitle) {
    // Both labels come back through the reference parameters, blank until retranslate() fills
    // them. The returned layout has no parent, so the caller must add it to one.
    const AppTextTheme& type = theme.textTheme;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = makeLabel(theme, QString(), type.bodyLarge, parent);
    title->setWordWrap(true);
    texts->addWidget(title);
    subtitle = makeLabel(theme, QString(), type.bodySmall, parent, Tone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    return texts;
}

}  // namespace

OnlineSyncCard::OnlineSyncCard(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("onlineSyncCard"));
    markAsCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* switchRow = new QHBoxLayout;
    switchRow->addLayout(titled(theme, this, switchTitle_, switchSubtitle_), 1);
    switch_ = newAppSwitch(this, QStringLiteral("onlineSyncSwitch"));
    switchRow->addWidget(switch_, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);
    // The switch shows the form's value, never its own: a refused switch-on springs back.
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
        // The click has already flipped the switch, so `!on` restores the old value, and the new
        // one appears only when show() brings it. The handler listens to the checkbox's `clicked`,
        // which setChecked() does not emit; thus neither this line nor show() sets off another
        // request.
        switch_->setChecked(!on);
        emit toggled(on);
    });

    progressRow_ = new QWidget(this);
    progressRow_->setObjectName(QStringLiteral("onlineSyncProgress"));
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(new CircularProgressIndicator(theme.colorScheme, 22, progressRow_));
    progress->addStretch(1);
    column->addWidget(progressRow_);

    preparing_ = new QWidget(this);
    preparing_->setObjectName(QStringLiteral("preparingPairingCodeTile"));
    auto* preparingRow = new QHBoxLayout(preparing_);
    preparingRow->setContentsMargins(0, 4, 0, 4);
    preparingRow->addLayout(titled(theme, preparing_, preparingTitle_, preparingSubtitle_), 1);
    column->addWidget(preparing_);

    pairing_ = new QWidget(this);
    pairing_->setObjectName(QStringLiteral("pairingCodeTile"));
    auto* pairingColumn = new QVBoxLayout(pairing_);
    pairingColumn->setContentsMargins(0, 4, 0, 4);
    pairingColumn->setSpacing(8);
    auto* pairingRow = new QHBoxLayout;
    pairingRow->addLayout(titled(theme, pairing_, pairingTitle_, pairingSubtitle_), 1);
    code_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, pairing_);
    code_->setObjectName(QStringLiteral("pairingCodeText"));
    QFont font = fontOf(theme.textTheme.titleMedium);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    code_->setFont(font);
    // Lets the code be selected and copied from the card.
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pairingRow->addWidget(code_, 0, Qt::AlignVCenter);
    pairingColumn->addLayout(pairingRow);
    regenerate_ = new BusyButton(theme.colorScheme, pairing_);
    regenerate_->setObjectName(QStringLiteral("regeneratePairingCodeButton"));
    setButtonVariant(regenerate_, AppButtonVariant::outlined);
    connect(regenerate_, &QPushButton::clicked, this, [this] { emit regenerateRequested(); });
    pairingColumn->addWidget(regenerate_, 0, Qt::AlignLeading);
    column->addWidget(pairing_);

    // Both calls use widgets from all the sections above and so must come last. The default State
    // gives the card a definite look until the owner supplies one.
    retranslate();
    show(State{});
}

void OnlineSyncCard::retranslate() {
    const AppLocalizations& t = textsFor(this);
    switchTitle_->setText(t.enableOnlineSync());
    switchSubtitle_->setText(t.enableBackupAndSyncDescription());
    preparingTitle_->setText(t.preparingPairingCode());
    preparingSubtitle_->setText(t.saveToUseCodeOnAnotherDevice());
    pairingTitle_->setText(t.pairingCode());
    pairingSubtitle_->setText(t.useThisOnAnotherDeviceToJoin());
    regenerate_->setIdle(t.regeneratePairingCode(),
                         appIcon(AppIcon::refresh, theme_.colorScheme.primary, 18));
}

// Applies the state in full, keeping nothing from the call before; it does not make the card
// itself visible. With sync off both tiles are hidden, with sync on and no code the preparing tile
// shows, and with a code the pairing tile does.
void OnlineSyncCard::show(const State& state) {
    switch_->setChecked(state.syncEnabled);
    switch_->setEnabled(!state.enablingSync);
    progressRow_->setVisible(state.enablingSync);
    // Guards the access to syncCode below: the code is read only when this is false, so the check
    // has to be true for an absent code as well as for a placeholder.
    const bool noCode = isPlaceholderOrMissingSyncCode(state.syncCode);
    preparing_->setVisible(state.syncEnabled && noCode);
    pairing_->setVisible(state.syncEnabled && !noCode);
    code_->setText(noCode ? QString() : state.syncCode->trimmed());
    regenerate_->setBusy(state.regeneratingCode);
    // Follows setBusy(), so that this call has the last word on whether the button can be pressed.
    regenerate_->setEnabled(!state.regeneratingCode);
}

// isVisibleTo() tells whether the tile would show along with the card, so the answer is right even
// while the card or its window is hidden, when isVisible() would be false.
bool OnlineSyncCard::showsPreparingTile() const { return preparing_->isVisibleTo(this); }
bool OnlineSyncCard::showsPairingCode() const { return pairing_->isVisibleTo(this); }
