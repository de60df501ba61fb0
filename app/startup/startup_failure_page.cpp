#include "startup_failure_page.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/storage/preferences_store.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/localized_error_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

namespace {

QString messageFor(std::exception_ptr error, const AppLocalizations* texts) {
    if (texts == nullptr) {
        try {
            return userFacingErrorText(error);
        } catch (...) {
            return QStringLiteral("Unknown error");
        }
    }
    try {
        std::rethrow_exception(error);
    } catch (const PreferencesUnreadableError& e) {
        return texts->preferencesFileUnreadable(shownFilePath(e.filePath()));
    } catch (...) {
    }
    try {
        return texts->unexpectedError(localizedErrorText(error, *texts));
    } catch (...) {
        return texts->unexpectedError(QStringLiteral("Unknown error"));
    }
}

}  // namespace

StartupFailurePage::StartupFailurePage(std::exception_ptr error, std::function<void()> retry,
                                       QWidget* parent, QList<QLocale> languages)
    : QWidget(parent) {
    setObjectName(QStringLiteral("startupFailurePage"));
    std::shared_ptr<const AppLocalizations> texts;
    try {
        if (languages.isEmpty()) languages = deviceLocales();
        texts = lookupAppLocalizations(resolveAppLocale(std::nullopt, languages));
    } catch (...) {
        // The error's own text then.
    }
    // Nothing else of the app is on show: the page brings the app's look with it.
    const AppTheme theme = AppTheme::light();
    applyAppTheme(theme);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(ground);
    if (texts) setLayoutDirection(QLocale(texts->localeName()).textDirection());

    text_ = messageFor(error, texts.get());
    std::function<void()> onRetry;
    if (retry) {
        // Later: the retry replaces this page, which must not go while its click is handled.
        onRetry = [retry] { QTimer::singleShot(0, QCoreApplication::instance(), retry); };
    }
    panel_ = new AppErrorPanel(theme, text_, std::move(onRetry),
                               texts ? texts->tryAgain() : QStringLiteral("Try again"), this);
    panel_->setObjectName(QStringLiteral("startupFailurePanel"));
    // The page's one way on takes Enter at once: nothing else is on show to hold the focus.
    panel_->setDefaultButton(panel_->retryButton());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
}

QString StartupFailurePage::text() const { return text_; }

// text() is the message as written; the panel escapes it for its label, so a quoted name
// never turns into markup.
Qt::TextFormat StartupFailurePage::textFormat() const { return Qt::PlainText; }

QPushButton* StartupFailurePage::retryButton() const { return panel_->retryButton(); }
