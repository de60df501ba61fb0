#include "features/products/presentation/product_csv_actions.h"

#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/ui_support.h"

namespace {

class ComingSoonActions : public ProductCsvActions {
public:
    void exportStockPdf(QWidget* context, const std::vector<ProductEntity>&,
                        const QHash<QString, QString>&, const QString&) override {
        notice(context);
    }
    void exportStockCsv(QWidget* context, const std::vector<ProductEntity>&,
                        const QHash<QString, QString>&) override {
        notice(context);
    }
    void importCsv(QWidget* context, const QString&, const std::vector<ProductEntity>&) override {
        notice(context);
    }
    void shareTemplate(QWidget* context) override { notice(context); }

private:
    static void notice(QWidget* context) {
        AppSnackBar::info(context, textsFor(context).featureComingSoon());
    }
};

}  // namespace

std::shared_ptr<ProductCsvActions> defaultProductCsvActions() {
    return std::make_shared<ComingSoonActions>();
}
