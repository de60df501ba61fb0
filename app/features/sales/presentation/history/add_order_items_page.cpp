/*
 * Fills the page with a placeholder captioned by the add-items text, which a callback picks from
 * whichever texts it is handed.
 */
#include "features/sales/presentation/history/add_order_items_page.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/placeholder_page.h"

AddOrderItemsPage::AddOrderItemsPage(ProviderContainer& container, BusinessEntity, SaleEntity,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("addOrderItemsScreen"));
    auto* column = new QVBoxLayout(this);
    // Without margins the placeholder reaches the page's edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PlaceholderPage(
        container, [](const AppLocalizations& texts) { return texts.addItems(); }, true, this));
}
