// One keystroke of search in the catalogue screen over a large catalogue: the filter over
// every product's lower-cased fields, the category name included, and the grid model taking
// the rows (the goal is under 5 ms at 20,000 products).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "features/products/domain/product_catalog_filter.h"
#include "features/products/presentation/product_list_grid.h"
#include "support/sample_catalogue.h"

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

void BM_CatalogueSearchPerKeystroke(benchmark::State& state) {
    const product_catalog::CatalogIndex index(sampleCatalogue(int(state.range(0))), categories());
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
    const std::vector<ProductEntity> products = sampleCatalogue(int(state.range(0)));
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
