/*
 * Draws a keyboard from rows of push buttons and passes each click to a callback of the owner. The
 * constructor describes the keys as KeyboardKey values, buildRow lays them out by relative width
 * and buildKey makes the buttons. Each button gets an object name, and setTexts and
 * showDeleteLabel later find the keys by these names to change their words without rebuilding
 * them. The word for backspace follows either the owner's text or the toolkit's translation.
 */
#include "shared/on_screen_keyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"

namespace {

constexpr int kRowSpacing = 6;
// Two neighbouring keys are therefore 6 apart, the same as kRowSpacing between rows.
constexpr int kKeyGap = 3;  // on each side of every key
constexpr int kIconSize = 21;

// One key: a label (or an icon), the text read out for it, whether it is the primary key.
struct KeyboardKey {
    QString label;
    QString semanticsLabel;
    std::optional<AppIcon> icon;
    bool primary = false;
    int flex = 1;
    // Stored inside the button's click connection, so whatever it refers to must stay valid as
    // long as the button can be clicked.
    std::function<void()> onTap;
    QString name;  // object name, for finding the key
};

QPushButton* buildKey(const KeyboardKey& key, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // A tap must not take the focus, or the field being typed into would lose it with the first
    // key.
    button->setFocusPolicy(Qt::NoFocus);
    // Inside a dialog, push buttons are auto-default, and Enter could then press a key of this
    // keyboard.
    button->setAutoDefault(false);
    // The label's width is ignored, so a long translated word does not widen its key and upset the
    // proportions of the row.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumWidth(0);
    button->setFixedHeight(OnScreenKeyboard::kKeyHeight);
    button->setProperty("appVariant",
                        key.primary ? QStringLiteral("primaryKey") : QStringLiteral("key"));
    // An icon key has no label, so it needs semanticsLabel to have a name for assistive
    // technology; for text keys the label is enough.
    button->setAccessibleName(key.semanticsLabel.isEmpty() ? key.label : key.semanticsLabel);
    if (key.icon) {
        auto* glyph = new AppIconWidget(*key.icon, kIconSize, button);
        auto* centre = new QHBoxLayout(button);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(glyph, 0, Qt::AlignCenter);
    } else {
        button->setText(key.label);
        QFont bold = button->font();
        bold.setWeight(QFont::Bold);
        button->setFont(bold);
    }
    QObject::connect(button, &QPushButton::clicked, button, key.onTap);
    return button;
}

// A row spreading its keys over the full width by their relative widths. Each key sits in a
// slot with its side gaps, so the slots (gaps included) share the width by the relative widths.
QHBoxLayout* buildRow(const std::vector<KeyboardKey>& keys, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const KeyboardKey& key : keys) {
        auto* slot = new QWidget(parent);
        slot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* gaps = new QHBoxLayout(slot);
        gaps->setContentsMargins(kKeyGap, 0, kKeyGap, 0);
        QPushButton* button = buildKey(key, slot);
        button->setObjectName(key.name);
        gaps->addWidget(button);
        // In the last row the widths 2, 5 and 2 add up to 9: with 900 to share, the slots get 200,
        // 500 and 200, and the keys inside are 6 narrower.
        row->addWidget(slot, key.flex);
    }
    return row;
}

// A row of character keys, each reporting its character.
std::vector<KeyboardKey> KeyboardRow(const QString& characters,
                                     const std::function<void(const QString&)>& onKey) {
    std::vector<KeyboardKey> keys;
    // Makes one key per UTF-16 unit, so the string may hold only characters that fit in a single
    // QChar.
    for (const QChar c : characters) {
        const QString text(c);
        // onKey and text are captured by copy because both are gone when the key is tapped. The
        // object name is built from the character, such as "key_Q".
        keys.push_back({text, text, std::nullopt, false, 1, [onKey, text] { onKey(text); },
                        QStringLiteral("key_") + text});
    }
    return keys;
}

}  // namespace

// The values are given by position and must keep the field order of OnScreenKeyboardTexts: clear,
// space, done, deleteLabel.
OnScreenKeyboardTexts onScreenKeyboardTexts(const AppLocalizations& l10n) {
    // The delete word stays the toolkit's: read when the keys are made and again whenever the
    // toolkit's translations change.
    return {l10n.clear(), l10n.space(), l10n.done(), QString()};
}

QString OnScreenKeyboard::toolkitDeleteLabel() {
    // Looks up the entry of Qt's own QLineEdit context. The source text must stay exactly
    // "&Delete" to be found; the ampersand marks a shortcut letter and is removed, giving "Delete"
    // when there is no translation.
    QString word = QCoreApplication::translate("QLineEdit", "&Delete");
    word.remove(QLatin1Char('&'));
    return word;
}

void OnScreenKeyboard::setTexts(const OnScreenKeyboardTexts& texts) {
    // These names must match the ones given in the constructor; a key that is not found is
    // skipped.
    auto key = [this](const char* name) { return findChild<QPushButton*>(QLatin1String(name)); };
    if (QPushButton* clear = key("key_clear")) {
        clear->setText(texts.clear);
        clear->setAccessibleName(texts.clear);
    }
    if (QPushButton* done = key("key_done")) {
        done->setText(texts.done);
        done->setAccessibleName(texts.done);
    }
    // The space key shows an icon, so only its accessible name changes.
    if (QPushButton* space = key("key_space")) space->setAccessibleName(texts.space);
    // Stored even when empty, since an empty value tells showDeleteLabel to ask the toolkit again.
    deleteLabel_ = texts.deleteLabel;
    showDeleteLabel();
}

void OnScreenKeyboard::showDeleteLabel() {
    if (auto* backspace = findChild<QPushButton*>(QStringLiteral("key_backspace"))) {
        backspace->setAccessibleName(deleteLabel_.isEmpty() ? toolkitDeleteLabel() : deleteLabel_);
    }
}

void OnScreenKeyboard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends LanguageChange when translators are installed or removed. With a label from the
    // owner this sets the same word again; without one it picks up the new translation.
    if (event->type() == QEvent::LanguageChange) showDeleteLabel();
}

OnScreenKeyboard::OnScreenKeyboard(std::function<void(const QString&)> onKey,
                                   std::function<void()> onBackspace, std::function<void()> onClear,
                                   std::function<void()> onDone, const OnScreenKeyboardTexts& texts,
                                   QWidget* parent)
    : QWidget(parent),
      onKey_(std::move(onKey)),
      onBackspace_(std::move(onBackspace)),
      onClear_(std::move(onClear)),
      onDone_(std::move(onDone)),
      deleteLabel_(texts.deleteLabel) {
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Callbacks are read through `this`, so keys call whatever the owner handed in.
    auto key = [this](const QString& text) {
        // An empty callback is allowed and makes the key do nothing.
        if (onKey_) onKey_(text);
    };
    // The returned lambda keeps a reference to f, so pass it a member of this keyboard, never a
    // local or a temporary.
    auto call = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };

    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* board = new QWidget(this);
    board->setObjectName(QStringLiteral("onScreenKeyboardBoard"));
    board->setMaximumWidth(kMaxWidth);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The board takes the whole width up to its limit; beyond it the two stretches centre it.
    centre->addStretch(0);
    centre->addWidget(board, 1);
    centre->addStretch(0);

    auto* rows = new QVBoxLayout(board);
    rows->setContentsMargins(12, 12, 12, 16);
    rows->setSpacing(kRowSpacing);

    rows->addLayout(buildRow(KeyboardRow(QStringLiteral("1234567890"), key), board));
    rows->addLayout(buildRow(KeyboardRow(QStringLiteral("QWERTYUIOP"), key), board));
    rows->addLayout(buildRow(KeyboardRow(QStringLiteral("ASDFGHJKL"), key), board));

    std::vector<KeyboardKey> fourth = KeyboardRow(QStringLiteral("ZXCVBNM-"), key);
    const QString deleteWord =
        texts.deleteLabel.isEmpty() ? toolkitDeleteLabel() : texts.deleteLabel;
    // Eight keys of width 1 and this one of width 2 make 10 units, as in the digit row, so the
    // columns line up and backspace spans two of them.
    fourth.push_back({QString(), deleteWord, AppIcon::backspace, false, 2, call(onBackspace_),
                      QStringLiteral("key_backspace")});
    rows->addLayout(buildRow(fourth, board));

    // Clear and Done leave the semantics label empty, so buildKey names them by their visible
    // text. Space reports " " through the same callback as the character keys.
    std::vector<KeyboardKey> fifth = {
        {texts.clear, QString(), std::nullopt, false, 2, call(onClear_),
         QStringLiteral("key_clear")},
        {QString(), texts.space, AppIcon::spaceBar, false, 5, [key] { key(QStringLiteral(" ")); },
         QStringLiteral("key_space")},
        {texts.done, QString(), std::nullopt, true, 2, call(onDone_), QStringLiteral("key_done")},
    };
    rows->addLayout(buildRow(fifth, board));
}
