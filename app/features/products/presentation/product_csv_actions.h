#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "features/products/domain/entities/product_entity.h"

class ProviderContainer;
class QWidget;

// The import/export menu's work: stock PDF and CSV of a list of products, the CSV import
// into a business and the CSV template. The products list decides what it hands on.
class ProductCsvActions {
public:
    virtual ~ProductCsvActions() = default;
    virtual void exportStockPdf(QWidget* context, const std::vector<ProductEntity>& products,
                                const QHash<QString, QString>& categoryNames,
                                const QString& currency) = 0;
    virtual void exportStockCsv(QWidget* context, const std::vector<ProductEntity>& products,
                                const QHash<QString, QString>& categoryNames) = 0;
    virtual void importCsv(QWidget* context, const QString& businessId,
                           const std::vector<ProductEntity>& products) = 0;
    virtual void shareTemplate(QWidget* context) = 0;
};

// The export module's work, for the container's database.
std::shared_ptr<ProductCsvActions> defaultProductCsvActions(ProviderContainer& container);
