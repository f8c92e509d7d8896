// The translation run over a full memo: 370 characters, letters, accents,
// blanks and punctuation.
#include "TranslationRun.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The sentence holds 66 characters, so the loop stops at six copies (396), and the cut to 370
// falls inside the last one.
std::u16string MemoText()
{
    const std::u16string line = u"Se la città d'Erakleous risorgerà, il male scomparirà per sempre. ";
    std::u16string text;
    while (text.size() < 370)
        text += line;
    text.resize(370);
    return text;
}

void BM_LayoutText(benchmark::State& state)
{
    const std::u16string text = MemoText();
    for (auto _ : state) {
        const auto cells = nerumbo::LayoutText(text, 722);
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    // Characters per second, turned over into time per character.
    state.counters["ns_per_char"] = benchmark::Counter(double(text.size()) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutText);

void BM_MapCharToGlyph(benchmark::State& state)
{
    char16_t ch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nerumbo::MapCharToGlyph(ch));
        // The cast wraps 65535 back to 0, so a long run keeps passing over the whole UTF-16 range,
        // units with a glyph and units without.
        ch = static_cast<char16_t>(ch + 1);
    }
}
BENCHMARK(BM_MapCharToGlyph);

} // namespace
