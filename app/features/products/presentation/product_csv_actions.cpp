/*
 * Connects the products list's menu actions to the functions that do the work, adding the
 * container they need. The futures those functions return are dropped, so a caller does not learn
 * when an action ends; a completed import refreshes the product and category lists instead.
 */
#include "features/products/presentation/product_csv_actions.h"

#include <QPointer>
#include <QWidget>

#include "core/services/file_chooser.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/products/presentation/product_csv_menu.h"
#include "features/products/providers/products_stream_provider.h"

namespace {

// The export module's stock exports, CSV import and template.
class ExportModuleActions : public ProductCsvActions {
public:
    explicit ExportModuleActions(ProviderContainer& container) : container_(container) {}

    void exportStockPdf(QWidget* context, const std::vector<ProductEntity>& products,
                        const QHash<QString, QString>& categoryNames,
                        const QString& currency) override {
        exportProductStockPdf(context, container_, products, categoryNames, currency);
    }
    void exportStockCsv(QWidget* context, const std::vector<ProductEntity>& products,
                        const QHash<QString, QString>& categoryNames) override {
        exportProductStockCsv(context, container_, products, categoryNames);
    }
    void importCsv(QWidget* context, const QString& businessId,
                   const std::vector<ProductEntity>& products) override {
        // The callback runs after this method has returned, so it captures the container's address
        // and not this object, which may be gone by then.
        ProviderContainer* container = &container_;
        QPointer<QWidget> screen(context);
        importProductsFromCsv(context, container_, *container_.read(fileChooserProvider),
                              businessId, products, productCsvImportServices(container_),
                              [container, screen, businessId] {
                                  // The pointer turns null when the screen is destroyed, and the
                                  // refresh is then skipped.
                                  if (!screen) return;
                                  container->invalidate(productsForBusinessProvider(businessId));
                                  // Categories are refreshed along with products, since the import
                                  // is given the category repository too.
                                  container->invalidate(categoriesForBusinessProvider(businessId));
                              });
    }
    void shareTemplate(QWidget* context) override {
        downloadProductCsvTemplate(context, container_);
    }

private:
    // Held by reference and not owned: the container has to outlive this object and an import
    // still under way.
    ProviderContainer& container_;
};

}  // namespace

std::shared_ptr<ProductCsvActions> defaultProductCsvActions(ProviderContainer& container) {
    return std::make_shared<ExportModuleActions>(container);
}
