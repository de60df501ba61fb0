/*
 * Lays out the two ways back to an existing business: a captioned divider with a join button and a
 * recovery button beneath it. The constructor creates the widgets without texts and wires the
 * callbacks straight to the clicks. update() then supplies the caption, labels, icons and busy
 * state, so it has to run once before the widget is of use and again when the language or the
 * progress of a restore changes. The widget does not remember whether a restore is running; the
 * caller says so each time.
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

#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/busy_button.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace onboarding {

// A page that only shows: the welcome page's restore entries of the wide layout.
class RestoreEntries : public QWidget {
public:
    RestoreEntries(const AppTheme& theme, std::function<void()> join, std::function<void()> recover,
                   QWidget* parent)
        : QWidget(parent), scheme_(theme.colorScheme) {
        setObjectName(QStringLiteral("onboardingWelcomeRestore"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 16, 0, 0);
        column->setSpacing(10);
        auto* divider = new QWidget(this);
        auto* row = new QHBoxLayout(divider);
        row->setContentsMargins(0, 0, 0, 0);
        auto* left = new QFrame(divider);
        markAsDivider(left);
        left->setFixedHeight(1);
        auto* right = new QFrame(divider);
        markAsDivider(right);
        right->setFixedHeight(1);
        caption_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, divider, Tone::muted);
        caption_->setObjectName(QStringLiteral("onboardingAlreadyHaveBusiness"));
        // Equal stretch on both lines keeps the caption centred at its own width.
        row->addWidget(left, 1);
        row->addWidget(caption_);
        row->addWidget(right, 1);
        column->addWidget(divider);
        join_ = new BusyButton(theme.colorScheme, this);
        join_->setObjectName(QStringLiteral("onboardingWelcomeJoinButton"));
        join_->setMinimumHeight(46);
        setButtonVariant(join_, AppButtonVariant::outlined);
        // The connection takes the function over and lets go of it when the button or this widget
        // is destroyed.
        connect(join_, &QPushButton::clicked, this, std::move(join));
        column->addWidget(join_);
        recover_ = new BusyButton(theme.colorScheme, this);
        recover_->setObjectName(QStringLiteral("onboardingWelcomeRecoveryButton"));
        recover_->setMinimumHeight(46);
        setButtonVariant(recover_, AppButtonVariant::outlined);
        connect(recover_, &QPushButton::clicked, this, std::move(recover));
        column->addWidget(recover_);
    }
    // Has the name of QWidget::update() and hides it: to repaint a RestoreEntries, call
    // QWidget::update() by its full name.
    void update(const AppLocalizations& t, bool joining, bool recovering) {
        caption_->setText(QStringLiteral("  ") + t.alreadyHaveABusiness() + QStringLiteral("  "));
        join_->setIdle(t.joinExistingBusiness(), appIcon(AppIcon::devices, scheme_.primary, 20));
        join_->setBusy(joining, t.connecting());
        recover_->setIdle(t.recoverWithCodeButton(), appIcon(AppIcon::key, scheme_.primary, 20));
        recover_->setBusy(recovering, t.restoring());
        // One running restore locks both buttons: with `joining` true and `recovering` false, the
        // recovery button is disabled too, though only the join button is marked busy.
        join_->setEnabled(!joining && !recovering);
        recover_->setEnabled(!joining && !recovering);
    }

private:
    // A copy from construction, so the icons set by update() keep these colours even if the theme
    // changes later.
    AppColorScheme scheme_;
    QLabel* caption_;
    BusyButton* join_;
    BusyButton* recover_;
};

}  // namespace onboarding
