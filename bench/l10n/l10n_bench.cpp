// What a screen pays for its texts: reading the tables once, then plain and joined lookups.
#include <benchmark/benchmark.h>

#include "l10n/app_localizations_en.h"
#include "l10n/text_catalogue.h"

namespace {

// The catalogue is built inside the loop, so each iteration pays for its construction and its
// destruction.
void BM_ParseEnglishTable(benchmark::State& state) {
    for (auto _ : state) {
        TextCatalogue catalogue(kTextsEn, nullptr);
        benchmark::DoNotOptimize(catalogue);
    }
}
BENCHMARK(BM_ParseEnglishTable)->MeasureProcessCPUTime();

void BM_PlainText(benchmark::State& state) {
    // Made before the loop, so its construction stays out of the lookup's figure.
    const AppLocalizationsEn texts;
    for (auto _ : state) benchmark::DoNotOptimize(texts.dashboard());
}
BENCHMARK(BM_PlainText)->MeasureProcessCPUTime();

void BM_TextWithPluralAndArguments(benchmark::State& state) {
    const AppLocalizationsEn texts;
    qint64 n = 0;
    // The first argument runs 1, 2, 3, 0 and round again while the second stays 12, so successive
    // lookups differ.
    for (auto _ : state) benchmark::DoNotOptimize(texts.orderLineAndItems(++n % 4, 12));
}
BENCHMARK(BM_TextWithPluralAndArguments)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
