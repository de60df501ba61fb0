/*
 * Shows a tool button while a member is signed in and opens a popup menu from it. The menu is
 * built anew from the current session, texts and theme each time, and is deleted when it closes. A
 * change of session or language runs refresh, which closes an open menu, so it cannot go on
 * showing a former member or old texts. Both entries end in choose: a click on a row closes the
 * menu and triggers the row's action, whose signal carries the choice.
 */
#include "shell/staff_account_menu_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/diagnostics/crash_logger.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/avatar.h"
#include "shared/hover_button.h"
#include "shared/layout_start_text.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "shell/shell_screens.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The first character of the name in upper case; "?" for a blank name.
QString headerInitial(const QString& displayName) {
    // Trimming comes first, so "  amina" gives "A" and a name of spaces alone gives "?".
    const QString name = displayName.trimmed();
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// A menu row drawn by us, so that its icon and text can take the error colour.
class MenuRow : public HoverButton {
public:
    MenuRow(const AppTheme& theme, AppIcon icon, const QString& text, Tone tone, QAction* action,
            QMenu* menu)
        : HoverButton(menu), hover_(theme.colorScheme.onSurface) {
        setFixedHeight(48);
        setMinimumWidth(200);
        // The text sits in a child label, not in the button, so the button needs the name set for
        // screen readers.
        setAccessibleName(text);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        auto* glyph = new AppIconWidget(icon, 22, this);
        glyph->setColor(toneColor(tone, theme));
        row->addWidget(glyph);
        auto* label = makeLabel(theme, text, theme.textTheme.bodyLarge, this, tone);
        row->addWidget(label, 1);
        // The row is a widget inside a QWidgetAction and takes the mouse click itself, so it must
        // close the menu and trigger the action. Closing a menu with WA_DeleteOnClose only
        // schedules its deletion; the action, a child of the menu, is therefore still alive for
        // the trigger that follows.
        connect(this, &QAbstractButton::clicked, menu, [action, menu] {
            menu->close();
            action->trigger();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor fill = stateFill(hover_, 0.06, 0.10);
        // An invalid colour means there is no state to show, and the menu's own background stays
        // visible. The icon and label are child widgets and paint themselves.
        if (!fill.isValid()) return;
        QPainter painter(this);
        painter.fillRect(rect(), fill);
    }

private:
    QColor hover_;
};

}  // namespace

StaffAccountMenuButton::StaffAccountMenuButton(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), button_(new QToolButton(this)) {
    setObjectName(QStringLiteral("staffAccountMenuButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(button_);
    button_->setObjectName(QStringLiteral("staffAccountButton"));
    button_->setAutoRaise(true);
    button_->setIconSize(QSize(26, 26));
    connect(button_, &QToolButton::clicked, this, [this] { openMenu(); });
    authSubscription_ =
        container_.listen(authSessionProvider, [this](const auto*, const auto&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    // The listeners above handle later changes; this call sets the first visibility, tooltip,
    // accessible name and icon, which the constructor does not set itself.
    refresh();
}

StaffAccountMenuButton::~StaffAccountMenuButton() {
    // The listener holds a bare this, so it is ended before the widget is taken apart.
    authSubscription_.close();
    if (menu_ != nullptr) menu_->deleteLater();
}

void StaffAccountMenuButton::refresh() {
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    // Nobody signed in: nothing, and no space taken.
    setVisible(staff.has_value());
    // The open menu was built from the earlier session and texts and is not updated in place, so
    // it is closed; the next click builds a new one.
    if (menu_ != nullptr) menu_->close();
    button_->setToolTip(textsFor(this).account());
    button_->setAccessibleName(textsFor(this).account());
    button_->setIcon(appIcon(AppIcon::accountCircle,
                             container_.read(appThemeProvider).colorScheme.onSurface, 26));
}

void StaffAccountMenuButton::openMenu() {
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    // openMenu is public and can be called while the button is hidden, so it checks the session
    // itself and opens nothing without one.
    if (!staff) return;
    const AppLocalizations& texts = textsFor(this);
    const AppTheme theme = container_.read(appThemeProvider);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("staffAccountMenu"));
    // Deletion on close also resets menu_, which is a QPointer, so no closed menu piles up under
    // this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);

    auto* header = new QWidgetAction(menu);
    header->setObjectName(QStringLiteral("accountMenuHeader"));
    auto* headerRow = new QWidget(menu);
    headerRow->setFixedHeight(48);
    auto* row = new QHBoxLayout(headerRow);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // A 36-pixel avatar in the 48-pixel row leaves 6 pixels above and below; the row is as high as
    // a MenuRow.
    auto* avatar = new Avatar(theme, headerInitial(staff->displayName), 36, headerRow);
    avatar->setObjectName(QStringLiteral("accountMenuAvatar"));
    row->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = makeLabel(theme, staff->displayName, theme.textTheme.titleSmall, headerRow);
    name->setObjectName(QStringLiteral("accountMenuName"));
    name->setFont(fontOf(theme.textTheme.titleSmall, true));
    names->addWidget(name);
    // The stored role name as it is: neither capitalised nor translated.
    auto* role = makeLabel(theme, staffRoleName(staff->role), theme.textTheme.bodySmall, headerRow,
                           Tone::muted);
    role->setObjectName(QStringLiteral("accountMenuRole"));
    names->addWidget(role);
    // A Latin name and role keep to the start side of an Arabic menu.
    alignByLayoutDirection(name);
    alignByLayoutDirection(role);
    row->addLayout(names, 1);
    header->setDefaultWidget(headerRow);
    // Disabled because the header only informs: it cannot be triggered like the entries below it.
    header->setEnabled(false);
    menu->addAction(header);
    menu->addSeparator();

    auto* profile = new QWidgetAction(menu);
    profile->setObjectName(QStringLiteral("accountMenuProfile"));
    profile->setText(texts.profile());
    profile->setDefaultWidget(
        new MenuRow(theme, AppIcon::manageAccounts, texts.profile(), Tone::normal, profile, menu));
    // Connected to the action, not to the row, so a trigger that does not come from a mouse click
    // on the row reaches choose as well.
    connect(profile, &QAction::triggered, this, [this] { choose(StaffAccountAction::profile); });
    menu->addAction(profile);

    auto* signOut = new QWidgetAction(menu);
    signOut->setObjectName(QStringLiteral("accountMenuSignOut"));
    signOut->setText(texts.signOut());
    signOut->setDefaultWidget(
        new MenuRow(theme, AppIcon::logout, texts.signOut(), Tone::error, signOut, menu));
    connect(signOut, &QAction::triggered, this, [this] { choose(StaffAccountAction::signOut); });
    menu->addAction(signOut);

    menu_ = menu;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The menu hangs from the button's lower edge. Left to right, the right edges meet: with the
    // button's right edge at x = 1180 and a menu 240 wide, the menu starts at 940. Right to left,
    // the menu starts at the button's left edge and extends to the right. popup returns at once,
    // so the choice arrives later through the signals.
    const QPoint anchor =
        button_->mapToGlobal(QPoint(rtl ? 0 : button_->width(), button_->height()));
    menu->popup(rtl ? anchor : anchor - QPoint(menu->sizeHint().width(), 0));
}

void StaffAccountMenuButton::choose(StaffAccountAction action) {
    switch (action) {
        case StaffAccountAction::profile:
            pushPage(this, createStaffProfileScreen(container_, window()));
            return;
        case StaffAccountAction::signOut:
            // The logout runs on after this returns, and its callback needs nothing from the
            // widget but its lifetime. Hiding the button is left to the session listener, which
            // calls refresh once the session is empty.
            whenFinished(notifierOf(container_, authSessionProvider).logout(), this,
                         [](QFuture<void> done) {
                             try {
                                 // The future has already finished, so this does not block; it is
                                 // called because it rethrows the exception a failed logout
                                 // stored.
                                 done.waitForFinished();
                             } catch (...) {
                                 // Signed out for this run all the same; the store could not forget
                                 // it.
                                 CrashLogger::recordError(std::current_exception(), QString(),
                                                          QStringLiteral("Sign out"));
                             }
                         });
            return;
    }
}
