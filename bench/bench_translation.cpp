// The translation run over a full memo: 370 characters, letters, accents,
// blanks and punctuation, into a sink that only counts.
#include "TranslationRun.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class CountingSink final : public nerumbo::CellSink {
public:
    std::int32_t BackgroundHeight() const override { return 722; }
    void CreateCell(const nerumbo::PlacedCell& cell) override
    {
        ++count;
        checksum += cell.Position.Left + cell.Position.Top;
    }
    std::size_t count = 0;
    std::int64_t checksum = 0;
};

std::u16string MemoText()
{
    const std::u16string line = u"Se la città d'Erakleous risorgerà, il male scomparirà per sempre. ";
    std::u16string text;
    while (text.size() < 370)
        text += line;
    text.resize(370);
    return text;
}

void BM_RunTranslation(benchmark::State& state)
{
    const std::u16string text = MemoText();
    nerumbo::PlacementCursor cursor;
    for (auto _ : state) {
        CountingSink sink;
        nerumbo::RunTranslation(text, cursor, sink);
        benchmark::DoNotOptimize(sink.checksum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["ns_per_char"] = benchmark::Counter(double(text.size()) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunTranslation);

void BM_MapCharToGlyph(benchmark::State& state)
{
    char16_t ch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nerumbo::MapCharToGlyph(ch));
        ch = static_cast<char16_t>(ch + 1);
    }
}
BENCHMARK(BM_MapCharToGlyph);

} // namespace
