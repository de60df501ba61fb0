/*
 * Builds a bar and a centred body that both show one title, computed by a function the caller
 * passes in. The constructor creates the labels empty, and retranslate() fills them, once at the
 * end of construction and again at each change of language. Keeping the function rather than its
 * text is what lets the title be made anew.
 */
#include "shared/placeholder_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_icon.h"
#include "shared/back_arrow.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

PlaceholderPage::PlaceholderPage(ProviderContainer& container, Title title, bool closable,
                                 QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
    setObjectName(QStringLiteral("placeholderPage"));
    const AppTheme theme = container.read(appThemeProvider);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("placeholderAppBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(closable ? 4 : 16, 0, 8, 0);
    if (closable) {
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("placeholderBackButton"));
        back->setAutoRaise(true);
        showBackArrow(back);
        connect(back, &QToolButton::clicked, this, [this] { close(); });
        row->addWidget(back);
        back_ = back;
    }
    heading_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, bar);
    heading_->setObjectName(QStringLiteral("placeholderTitle"));
    heading_->setFont(fontOf(theme.textTheme.titleLarge, true));
    // The stretch gives the heading the spare width, which pushes the account slot to the far end
    // of the bar.
    row->addWidget(heading_, 1);
    if (!closable) row->addWidget(new AppBarAccountSlot(bar));
    column->addWidget(bar);

    body_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, this, Tone::muted);
    body_->setObjectName(QStringLiteral("placeholderBody"));
    body_->setAlignment(Qt::AlignCenter);
    column->addWidget(body_, 1);
    onLanguageChanged(this, [this] { retranslate(); });
    // Must come after both labels exist, since it writes to them without a check.
    retranslate();
}

// Read back from the heading, so it is in the language last applied.
QString PlaceholderPage::title() const { return heading_->text(); }

void PlaceholderPage::retranslate() {
    const AppLocalizations& texts = textsFor(this);
    const QString title = title_(texts);
    setAccessibleName(title);
    heading_->setText(title);
    body_->setText(title);
    // Null on a page that is not closable; otherwise the constructor stored a QToolButton here,
    // which the static cast relies on.
    if (auto* back = static_cast<QToolButton*>(back_)) back->setToolTip(texts.back());
}
