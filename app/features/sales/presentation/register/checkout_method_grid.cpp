#include "features/sales/presentation/register/checkout_method_grid.h"

#include <QGridLayout>
#include <QPushButton>

#include "core/theme/app_style_roles.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/button_label.h"

CheckoutMethodGrid::CheckoutMethodGrid(const QStringList& methods,
                                       std::function<void(const QString&)> onSelect,
                                       QWidget* parent)
    : QWidget(parent), methods_(methods) {
    setObjectName(QStringLiteral("methodGrid"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (int i = 0; i < methods_.size(); ++i) {
        const QString name = methods_[i];
        auto* tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("methodTile"));
        tile->setProperty("methodName", name);
        tile->setMinimumHeight(52);
        // Outlined underneath, so that neither state takes the filled look of a plain button.
        setButtonVariant(tile, AppButtonVariant::outlined);
        connect(tile, &QPushButton::clicked, this, [onSelect, name] { onSelect(name); });
        layout->addWidget(tile, i / 2, i % 2);
        tiles_.push_back(tile);
    }
}

void CheckoutMethodGrid::showState(const QString& selectedMethod) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    for (size_t i = 0; i < tiles_.size(); ++i) {
        QPushButton* tile = tiles_[i];
        const QString& name = methods_[int(i)];
        const bool selected = name == selectedMethod;
        QString label = buttonLabel(localizedPaymentMethodName(t, name));
        if (selected) label += QStringLiteral("  ✓");
        tile->setText(label);
        tile->setIcon(
            appIcon(paymentMethodGlyph(name), selected ? p.primary : p.onSurfaceVariant, 22));
        tile->setProperty("selected", selected);
        tile->setStyleSheet(
            selected
                ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 12px; "
                                 "font-weight: 700; background: %2; color: %3; }")
                      .arg(p.primary.name(), p.primaryContainer.name(), p.onPrimaryContainer.name())
                : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; "
                                 "color: %2; }")
                      .arg(p.outlineVariant.name(), p.onSurface.name()));
    }
}
