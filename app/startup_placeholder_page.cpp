/*
 * Shows the configured logo above the app's display name, both centred in the space the page has,
 * and then starts an empty database job so that the database is opened at once. The outcome
 * changes nothing on the page: a failure only goes to the crash log.
 */
#include "startup_placeholder_page.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "asset_paths.h"
#include "core/database/app_database.h"
#include "core/diagnostics/crash_logger.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"

StartupPlaceholderPage::StartupPlaceholderPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("startupPlaceholderPage"));
    const AppConfig config = container.read(appConfigProvider);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("startupLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap image(appAssetFilePath(config.logoAsset()));
    // A logo that cannot be loaded leaves its label empty and the name still shows. A picture of
    // 256 by 128 is shrunk to 128 by 64.
    if (!image.isNull())
        logo->setPixmap(image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* name = new QLabel(config.displayName, this);
    name->setObjectName(QStringLiteral("startupTitle"));
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPixelSize(28);
    font.setBold(true);
    name->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(logo);
    layout->addWidget(name);
    layout->addStretch();

    // An exception thrown while the provider is read or the job is handed over lands in the catch,
    // while one met later comes through onFailed. Both are logged with the same description.
    try {
        container.read(databaseProvider)
            ->run([](DbSession&) {})
            .onFailed(this, [](const std::exception& error) {
                CrashLogger::recordError(QString::fromUtf8(error.what()), QString(),
                                         QStringLiteral("Opening the database"));
            });
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("Opening the database"));
    }
}
