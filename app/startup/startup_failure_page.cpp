#include "startup_failure_page.h"

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "l10n/app_localizations.h"

StartupFailurePage::StartupFailurePage(std::exception_ptr error, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("startupFailurePage"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);  // the error text may quote data
    setWordWrap(true);
    QString text;
    try {
        text = userFacingErrorText(error);
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    try {
        const auto texts = lookupAppLocalizations(resolveAppLocale(std::nullopt, deviceLocales()));
        setText(texts->unexpectedError(text));
    } catch (...) {
        setText(text);
    }
}
