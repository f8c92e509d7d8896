// How the papyrus feels, each measure beside its floor in the same process:
// the floor is the 360 glyphs of the sample drawn with drawPixmap in one
// paint event of a plain widget of the papyrus' size.
//
//   bench_papyrus                     wall-clock table (Google Benchmark) and ratios
//   bench_papyrus --measure NAME [N]  run one measure N times between callgrind's
//                                     collection toggles (see bench/measure.sh):
//                                     floor, translation, repaint, cells-<count>,
//                                     save-png, copy
//   bench_papyrus --memory            resident memory after the first paint and
//                                     after 1,000 translations, in a process of its own
#include "Application.h"
#include "CoreText.h"
#include "CreateWindows.h"
#include "GlyphArt.h"
#include "PapyrusExport.h"
#include "PapyrusWindow.h"
#include "ResidentMemory.h"
#include "TextWindow.h"
#include "TranslationRun.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

QString SampleText()
{
    return nerumbo::TextWindow().text();
}

// The sample's first `count` accepted characters, skipped ones included.
QString SampleHead(int count)
{
    const QString sample = SampleText();
    QString head;
    int accepted = 0;
    for (const QChar ch : sample) {
        if (accepted == count)
            break;
        head += ch;
        if (nerumbo::MapCharToGlyph(ch.unicode()))
            ++accepted;
    }
    return head;
}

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

// The floor: the same glyphs, drawn as plainly as Qt allows.
class FloorWidget : public QWidget {
public:
    explicit FloorWidget(const QString& text)
        : m_cells(nerumbo::LayoutText(nerumbo::CoreText(text), 722))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1080, 722);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (const auto& cell : m_cells) {
            const QPixmap& glyph = nerumbo::GlyphPicture(cell.Glyph);
            if (!glyph.isNull())
                painter.drawPixmap(cell.Position.Left, cell.Position.Top, glyph);
        }
    }

private:
    std::vector<nerumbo::PlacedCell> m_cells;
};

struct Papyrus {
    Papyrus()
        : window(nerumbo::CreateWindows())
    {
        window->resize(1080, 722);
        window->show();
        PaintNow(*window);
    }
    std::unique_ptr<nerumbo::PapyrusWindow> window;
};

// One step of each measure, shared by the wall-clock and the callgrind runs.
struct Measures {
    explicit Measures(const QString& text)
        : text(text)
        , floor(text)
    {
        floor.show();
    }
    void floorPaint() { PaintNow(floor); }
    void translation()
    {
        papyrus.window->translate(text);
        PaintNow(*papyrus.window);
    }
    void repaint() { PaintNow(*papyrus.window); }
    // Saving and copying the papyrus as it stands, with its text written.
    void savePng() { nerumbo::SavePapyrus(papyrus.window->scene(), savedFile, nerumbo::ImageFormat::Png); }
    void copy() { papyrus.window->copy(); }

    QString text;
    QTemporaryDir folder;
    QString savedFile = folder.filePath(QStringLiteral("papiro.png"));
    FloorWidget floor;
    Papyrus papyrus;
};

void BM_Floor(benchmark::State& state)
{
    Measures m(SampleText());
    for (auto _ : state)
        m.floorPaint();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

void BM_SampleTranslation(benchmark::State& state)
{
    Measures m(SampleText());
    for (auto _ : state)
        m.translation();
}
BENCHMARK(BM_SampleTranslation)->Unit(benchmark::kMicrosecond);

void BM_LoadedRepaint(benchmark::State& state)
{
    Measures m(SampleText());
    m.translation();
    for (auto _ : state)
        m.repaint();
}
BENCHMARK(BM_LoadedRepaint)->Unit(benchmark::kMicrosecond);

void BM_Translation(benchmark::State& state)
{
    Measures m(SampleHead(int(state.range(0))));
    for (auto _ : state)
        m.translation();
}
BENCHMARK(BM_Translation)->Arg(0)->Arg(10)->Arg(30)->Arg(100)->Arg(360)->Unit(benchmark::kMicrosecond);

// The sample's papyrus to a PNG file at twice the window's size, as
// "Salva immagine…" does by default: drawing, encoding and writing.
void BM_SavePngAtTwice(benchmark::State& state)
{
    Measures m(SampleText());
    m.translation();
    for (auto _ : state)
        m.savePng();
}
BENCHMARK(BM_SavePngAtTwice)->Unit(benchmark::kMillisecond);

// "Copia": the picture at the screen's ratio and the text to the clipboard.
void BM_Copy(benchmark::State& state)
{
    Measures m(SampleText());
    m.translation();
    for (auto _ : state)
        m.copy();
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the medians stand for each benchmark:
        // this machine's speed wanders, and a ratio of two single runs with it.
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string key = median ? name.substr(0, name.rfind('_')) : name;
            if (median || (run.run_type == Run::RT_Iteration && !times.count(key)))
                times[key] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

int RunCallgrindMeasure(const std::string& name, int count)
{
    std::function<void()> step;
    std::unique_ptr<Measures> m;
    if (name == "floor") {
        m = std::make_unique<Measures>(SampleText());
        step = [&] { m->floorPaint(); };
    } else if (name == "translation") {
        m = std::make_unique<Measures>(SampleText());
        step = [&] { m->translation(); };
    } else if (name == "repaint") {
        m = std::make_unique<Measures>(SampleText());
        m->translation();
        step = [&] { m->repaint(); };
    } else if (name == "save-png" || name == "copy") {
        m = std::make_unique<Measures>(SampleText());
        m->translation();
        step = name == "copy" ? std::function<void()>([&] { m->copy(); }) : [&] { m->savePng(); };
    } else if (name.rfind("cells-", 0) == 0) {
        m = std::make_unique<Measures>(SampleHead(std::stoi(name.substr(6))));
        step = [&] { m->translation(); };
    } else {
        std::fprintf(stderr, "unknown measure %s\n", name.c_str());
        return 2;
    }
    step(); // warm: first-use loading is start-up's cost, not the measure's
    CALLGRIND_TOGGLE_COLLECT;
    for (int n = 0; n < count; ++n)
        step();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}

int RunMemory()
{
    Papyrus papyrus;
    const QString sample = SampleText();
    papyrus.window->translate(sample);
    PaintNow(*papyrus.window);
    const long afterOne = ResidentKiB();
    for (int n = 0; n < 1000; ++n) {
        papyrus.window->translate(sample);
        PaintNow(*papyrus.window);
    }
    const long afterThousand = ResidentKiB();
    std::printf("resident memory after 1 run: %ld KiB, after 1000 more: %ld KiB (ratio %.3f)\n", afterOne,
        afterThousand, afterOne > 0 ? double(afterThousand) / double(afterOne) : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return RunCallgrindMeasure(argv[2], argc >= 4 ? std::atoi(argv[3]) : 10);
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return RunMemory();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.times;
    const auto ratio
        = [&t](const std::string& a, const std::string& b) { return t[b] > 0 ? t[a] / t[b] : 0.0; };
    std::printf("\nwall-clock ratios against the floor (360 glyphs drawn with drawPixmap in one paint)\n");
    std::printf("  sample translation with its paint : %.2f  (target <= 1.5)\n",
        ratio("BM_SampleTranslation", "BM_Floor"));
    std::printf("  repaint with 360 cells            : %.2f  (target <= 1.3)\n",
        ratio("BM_LoadedRepaint", "BM_Floor"));
    std::printf("\ngrowth: cost per cell above the empty papyrus\n");
    const double empty = t["BM_Translation/0"];
    for (const int n : {10, 30, 100, 360}) {
        const double total = t["BM_Translation/" + std::to_string(n)];
        std::printf("  %3d cells: %8.1f us in all, %6.3f us per cell\n", n, total, (total - empty) / n);
    }
    // These two benchmarks report in milliseconds.
    std::printf("\nsaving and copying the sample's papyrus (target well under 100 ms each)\n");
    std::printf("  save as PNG at twice the size : %6.1f ms\n", t["BM_SavePngAtTwice"]);
    std::printf("  copy                          : %6.1f ms\n", t["BM_Copy"]);
    benchmark::Shutdown();
    return 0;
}
