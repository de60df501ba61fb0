/*
 * Shows one error panel at a time, retiring the old one before it builds the next.
 */
#include "shared/app_error_host.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/ui_support.h"

AppErrorHost::AppErrorHost(QWidget* parent) : QWidget(parent) { new QVBoxLayout(this); }

AppErrorPanel* AppErrorHost::showError(const AppTheme& theme, const QString& message,
                                       std::function<void()> onRetry, const QString& panelName) {
    if (panel_) {
        layout()->removeWidget(panel_);
        panel_->hide();
        // Detached at once, so the old panel is no longer a child of this host while its deletion
        // waits for the event loop.
        panel_->setParent(nullptr);
        panel_->deleteLater();
    }
    panel_ = new AppErrorPanel(theme, message, std::move(onRetry), textsFor(this).retry(), this);
    panel_->setObjectName(panelName);
    layout()->addWidget(panel_);
    return panel_;
}
