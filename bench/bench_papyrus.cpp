// How the papyrus feels: start-up to the first painted window, the sample
// translation and repaints, each against a plain baseline, and memory over
// many runs. Prints the ratios after the usual table.
#include "Application.h"
#include "Fonts.h"
#include "Letter.h"
#include "MenuGEN.h"
#include "Nerumbo.h"
#include "Test.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// Paints the whole widget with its children, as an expose of the window
// does, into an image of the window's size.
void PaintNow(QWidget& widget)
{
    static QImage target;
    const QSize size = widget.size();
    if (target.size() != size)
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    widget.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

void BM_MinimalWindowFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(1080, 722);
        window.show();
        PaintNow(window);
    }
}
BENCHMARK(BM_MinimalWindowFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_PapyrusFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        CreateWindows();
        Papiro->show();
        PaintNow(*Papiro);
        state.PauseTiming();
        delete Papiro;
        Papiro = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PapyrusFirstPaint)->Unit(benchmark::kMicrosecond);

struct Papyrus {
    Papyrus()
    {
        CreateWindows();
        Papiro->show();
        PaintNow(*Papiro);
    }
    ~Papyrus()
    {
        delete Papiro;
        Papiro = nullptr;
    }
};

void BM_EmptyRepaint(benchmark::State& state)
{
    Papyrus papyrus;
    for (auto _ : state)
        PaintNow(*Papiro);
}
BENCHMARK(BM_EmptyRepaint)->Unit(benchmark::kMicrosecond);

void BM_SampleTranslation(benchmark::State& state)
{
    Papyrus papyrus;
    for (auto _ : state) {
        Papiro->TraduzioneClick();
        // What the event loop does before the next frame: the cells' own
        // posted events (polish requests) are handled, then the window painted.
        QCoreApplication::sendPostedEvents();
        PaintNow(*Papiro);
    }
}
BENCHMARK(BM_SampleTranslation)->Unit(benchmark::kMicrosecond);

void BM_LoadedRepaint(benchmark::State& state)
{
    Papyrus papyrus;
    Papiro->TraduzioneClick();
    QCoreApplication::sendPostedEvents();
    for (auto _ : state)
        PaintNow(*Papiro);
}
BENCHMARK(BM_LoadedRepaint)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the medians stand for each benchmark:
        // this machine's speed wanders, and a ratio of two single runs with it.
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name);
            if (median || single)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    nerumbo::RegisterStandInFonts();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.times;
    const auto ratio = [&t](const char* a, const char* b) { return t[b] > 0 ? t[a] / t[b] : 0.0; };
    std::printf("\nfirst paint, papyrus / minimal window : %.2f\n",
        ratio("BM_PapyrusFirstPaint", "BM_MinimalWindowFirstPaint"));
    std::printf("sample translation / empty repaint    : %.2f  (target < 2)\n",
        ratio("BM_SampleTranslation", "BM_EmptyRepaint"));
    std::printf("loaded repaint / empty repaint        : %.2f  (target < 1.5)\n",
        ratio("BM_LoadedRepaint", "BM_EmptyRepaint"));

    Papyrus papyrus;
    Papiro->TraduzioneClick();
    PaintNow(*Papiro);
    const long afterOne = ResidentKiB();
    for (int n = 0; n < 1000; ++n) {
        Papiro->TraduzioneClick();
        QCoreApplication::sendPostedEvents();
        PaintNow(*Papiro);
    }
    const long afterThousand = ResidentKiB();
    std::printf("resident memory after 1 run: %ld KiB, after 1000 more: %ld KiB (ratio %.3f)\n", afterOne,
        afterThousand, afterOne > 0 ? double(afterThousand) / double(afterOne) : 0.0);
    benchmark::Shutdown();
    return 0;
}
