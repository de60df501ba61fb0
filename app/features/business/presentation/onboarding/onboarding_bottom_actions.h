/*
 * Puts the wizard's buttons in a bar and turns their clicks into callbacks supplied by the owner.
 * The constructor builds and connects the widgets once but gives them no text; update() then sets
 * texts, icons, visibility and enabled states from the page and the running work passed in. The
 * page number stored there also decides what the primary button does, so update() has to run on
 * each page change and whenever work starts or ends.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <functional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace onboarding {

// The action bar under the pages. Its icons and rule take the container's theme, as the wizard
// follows a theme switch.
class BottomActions : public QWidget {
public:
    // Each one must hold a callable: the click handlers call them unchecked, and an empty
    // std::function throws when called.
    struct Actions {
        std::function<void()> next;
        std::function<void()> submit;
        std::function<void()> join;
        std::function<void()> recover;
    };

    // The container is kept by reference and read again in update() and on painting, so it must
    // outlive this widget. The actions are moved in and owned here.
    BottomActions(ProviderContainer& container, Actions actions, QWidget* parent)
        : QWidget(parent), container_(container), actions_(std::move(actions)) {
        const AppTheme theme = container_.read(appThemeProvider);
        setObjectName(QStringLiteral("onboardingBottomActions"));
        auto* column = new QVBoxLayout(this);
        column_ = column;
        column->setSpacing(8);
        primary_ = new BusyButton(theme.colorScheme, this);
        primary_->setObjectName(QStringLiteral("onboardingPrimaryButton"));
        primary_->spinner()->setColor(theme.colorScheme.onPrimary);
        primary_->setMinimumHeight(50);
        setButtonVariant(primary_, AppButtonVariant::filled);
        // Reads page_ at the moment of the click, so one connection serves all pages: index 3
        // submits, while 0, 1 and 2 go on to the next page.
        connect(primary_, &QPushButton::clicked, this, [this] {
            if (page_ == 3)
                actions_.submit();
            else
                actions_.next();
        });
        column->addWidget(primary_);
        join_ = new BusyButton(theme.colorScheme, this);
        join_->setObjectName(QStringLiteral("onboardingJoinButton"));
        join_->setMinimumHeight(46);
        setButtonVariant(join_, AppButtonVariant::outlined);
        connect(join_, &QPushButton::clicked, this, [this] { actions_.join(); });
        column->addWidget(join_);
        recover_ = new BusyButton(theme.colorScheme, this);
        recover_->setObjectName(QStringLiteral("onboardingRecoveryButton"));
        setButtonVariant(recover_, AppButtonVariant::text);
        connect(recover_, &QPushButton::clicked, this, [this] { actions_.recover(); });
        column->addWidget(recover_);
    }
    void update(const AppLocalizations& t, int page, bool compact, bool submitting, bool joining,
                bool recovering) {
        page_ = page;
        // submitting is left out, as it matters on page 3 alone, where the join and recovery
        // buttons are hidden.
        const bool busy = joining || recovering;
        column_->setContentsMargins(compact ? 16 : 24, 12, compact ? 16 : 24, compact ? 12 : 20);
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        const QColor onPrimary = scheme.onPrimary;
        if (page == 3) {
            // The same button serves each page, so the arrow set for an earlier page has to be
            // taken off here.
            primary_->setTrailingIcon(QIcon());
            primary_->setIdle(t.createBusinessAndSignIn(),
                              appIcon(AppIcon::storefront, onPrimary, 20));
            primary_->setBusy(submitting, t.creating());
            // Nor while a join or recovery imports, in either layout.
            primary_->setEnabled(!submitting && !busy);
        } else {
            primary_->setIdle(page == 0 ? t.getStarted() : t.continueAction());
            // Ends a busy state that page 3 may have left on the shared button.
            primary_->setBusy(false);
            // The arrow follows the text.
            primary_->setTrailingIcon(appIcon(
                layoutDirection() == Qt::RightToLeft ? AppIcon::arrowBack : AppIcon::arrowForward,
                onPrimary, 20));
            // The wide card's bar never counts a restore as busy.
            primary_->setEnabled(compact ? !busy : true);
        }
        // Both entries need the narrow layout and the first page: compact on page 0 shows them,
        // compact on page 1 or wide on page 0 hides them.
        const bool entries = compact && page == 0;
        join_->setVisible(entries);
        recover_->setVisible(entries);
        join_->setIdle(t.joinExistingBusiness(), appIcon(AppIcon::devices, scheme.primary, 20));
        join_->setBusy(joining, t.connecting());
        // A running join or recovery disables both entries, so the two cannot be started side by
        // side from here.
        join_->setEnabled(!busy);
        recover_->setIdle(t.recoverWithCodeButton(), appIcon(AppIcon::key, scheme.primary, 20));
        recover_->setBusy(recovering, t.restoring());
        recover_->setEnabled(!busy);
    }

protected:
    // Draws the rule along the top edge. The colour is read on each paint, so a repaint is enough
    // to pick up a new theme.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(container_.read(appThemeProvider).colorScheme.outlineVariant, 1));
        painter.drawLine(0, 0, width(), 0);
    }

private:
    ProviderContainer& container_;
    Actions actions_;
    QVBoxLayout* column_;
    BusyButton* primary_;
    BusyButton* join_;
    BusyButton* recover_;
    int page_ = 0;
};

}  // namespace onboarding
