#include "startup_failure_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/storage/preferences_store.h"
#include "l10n/app_localizations.h"

namespace {

QString messageFor(std::exception_ptr error, const AppLocalizations* texts) {
    QString text;
    try {
        text = userFacingErrorText(error);
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    if (texts == nullptr) return text;
    try {
        std::rethrow_exception(error);
    } catch (const PreferencesUnreadableError& e) {
        return texts->preferencesFileUnreadable(QDir::toNativeSeparators(e.filePath()));
    } catch (...) {
    }
    return texts->unexpectedError(text);
}

}  // namespace

StartupFailurePage::StartupFailurePage(std::exception_ptr error, std::function<void()> retry,
                                       QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("startupFailurePage"));
    std::shared_ptr<const AppLocalizations> texts;
    try {
        texts = lookupAppLocalizations(resolveAppLocale(std::nullopt, deviceLocales()));
    } catch (...) {
        // The error's own text then.
    }
    label_->setObjectName(QStringLiteral("startupFailureMessage"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);  // the error text may quote data
    label_->setWordWrap(true);
    label_->setText(messageFor(error, texts.get()));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(label_);
    if (retry) {
        retry_ = new QPushButton(texts ? texts->tryAgain() : QStringLiteral("Try again"), this);
        retry_->setObjectName(QStringLiteral("startupFailureRetry"));
        // Later: the retry replaces this page, which must not go while its click is handled.
        connect(retry_, &QPushButton::clicked, this,
                [retry] { QTimer::singleShot(0, QCoreApplication::instance(), retry); });
        layout->addSpacing(16);
        layout->addWidget(retry_, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

QString StartupFailurePage::text() const { return label_->text(); }

Qt::TextFormat StartupFailurePage::textFormat() const { return label_->textFormat(); }
