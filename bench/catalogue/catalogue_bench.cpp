// One keystroke of search in the catalogue screen over a large catalogue: the filter over
// every product's lower-cased fields, the category name included, and the grid model taking
// the rows (the goal is under 5 ms at 20,000 products).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "core/utils/id_generator.h"
#include "features/products/domain/product_catalog_filter.h"
#include "features/products/presentation/product_list_grid.h"

namespace {

std::vector<CategoryEntity> categories() {
    std::vector<CategoryEntity> out;
    for (int i = 0; i < 12; ++i) {
        CategoryEntity c;
        c.id = QStringLiteral("c%1").arg(i);
        c.name = QStringLiteral("Category %1").arg(i);
        out.push_back(c);
    }
    return out;
}

std::vector<ProductEntity> catalogue(int count) {
    std::vector<ProductEntity> products;
    products.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ProductEntity p;
        p.id = generateUuid();
        p.name = QStringLiteral("Product %1 %2")
                     .arg(i)
                     .arg(i % 7 ? QStringLiteral("tea") : QStringLiteral("cake"));
        p.sku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
        p.barcode = QStringLiteral("4%1").arg(i, 11, 10, QLatin1Char('0'));
        if (i % 3 == 0) p.description = QStringLiteral("Fresh from the bakery, item %1").arg(i);
        p.categoryId = QStringLiteral("c%1").arg(i % 12);
        p.price = 1.5 + i % 50;
        products.push_back(p);
    }
    return products;
}

void BM_CatalogueSearchPerKeystroke(benchmark::State& state) {
    const product_catalog::CatalogIndex index(catalogue(int(state.range(0))), categories());
    ProductListModel model;
    const QStringList typed = {QStringLiteral("t"),          QStringLiteral("te"),
                               QStringLiteral("tea"),        QStringLiteral("SKU-01"),
                               QStringLiteral("category 1"), QStringLiteral("bakery 12")};
    size_t i = 0;
    for (auto _ : state) {
        const QString& text = typed[qsizetype(i++ % size_t(typed.size()))];
        model.setRows(index.shared(), index.visible(text, std::nullopt));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_CatalogueSearchPerKeystroke)
    ->MeasureProcessCPUTime()
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// Rebuilding the index when the live list brings a change.
void BM_CatalogueIndexRebuild(benchmark::State& state) {
    const std::vector<ProductEntity> products = catalogue(int(state.range(0)));
    const std::vector<CategoryEntity> cats = categories();
    for (auto _ : state) {
        product_catalog::CatalogIndex index(products, cats);
        benchmark::DoNotOptimize(index.products().size());
    }
}
BENCHMARK(BM_CatalogueIndexRebuild)
    ->MeasureProcessCPUTime()
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
