// Saving the papyrus, each format beside the PNG at twice the size in the
// same run: the standard papyrus and the same text over a 4000 × 3000 photo.
// And how long the window's event loop waits, at the longest, while the
// window saves or prints.
//
//   bench_export              wall-clock table (Google Benchmark) and ratios
//   bench_export --gap        the longest event-loop gap during each save and print,
//                             beside the gap while a thread only spins as long (the floor)
#include "Application.h"
#include "BackgroundView.h"
#include "CreateWindows.h"
#include "PapyrusExport.h"
#include "PapyrusScene.h"
#include "PapyrusWindow.h"
#include "Picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

const QString Text = QStringLiteral("Ciao Roma");

// A camera photo's worth of pixels: smooth light and shade under a grain.
QString WritePhoto(const QTemporaryDir& folder)
{
    const QString file = folder.filePath(QStringLiteral("photo.png"));
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = double(x) / image.width();
            const double v = double(y) / image.height();
            const int grain = int(random.bounded(9)) - 4;
            const int light = int(120 + 90 * std::sin(9 * u + 5 * v) * std::cos(7 * v)) + grain;
            line[x] = qRgb(std::clamp(light + 30, 0, 255), std::clamp(light, 0, 255),
                std::clamp(int(200 - 120 * v) + grain, 0, 255));
        }
    }
    image.save(file, "png", 90);
    return file;
}

struct Fixture {
    Fixture()
    {
        photo = WritePhoto(folder);
        standard = nerumbo::StandardPapyrus(Text);
        overPhoto = standard;
        // As the command line loads it: at the size the file is drawn at.
        overPhoto.background = nerumbo::PapyrusBackground::FromPicture(
            nerumbo::LoadPicture(photo, nerumbo::DrawnSize(standard.client, nerumbo::ImageFormat::Png)));
    }
    QTemporaryDir folder;
    QString photo;
    nerumbo::PapyrusScene standard;
    nerumbo::PapyrusScene overPhoto;
};

Fixture& Scenes()
{
    static Fixture fixture;
    return fixture;
}

void BM_Save(benchmark::State& state)
{
    const auto format = static_cast<nerumbo::ImageFormat>(state.range(0));
    const nerumbo::PapyrusScene& scene = state.range(1) ? Scenes().overPhoto : Scenes().standard;
    const QString file = Scenes().folder.filePath(QStringLiteral("out.") + nerumbo::ImageExtension(format));
    for (auto _ : state)
        nerumbo::SavePapyrus(scene, file, format);
}
BENCHMARK(BM_Save)
    ->ArgNames({"format", "photo"})
    ->ArgsProduct(
        {{int(nerumbo::ImageFormat::Png), int(nerumbo::ImageFormat::Svg), int(nerumbo::ImageFormat::Pdf)},
            {0, 1}})
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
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

// The longest wait between turns of the window's event loop, in ms, from
// just before `start` until `ended` quits the loop it is given.
qint64 LongestGap(const std::function<void()>& start, const std::function<void(QEventLoop&)>& ended)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    ended(loop);
    clock.start();
    tick.start();
    QTimer::singleShot(20, &loop, start);
    loop.exec();
    // The turn after the end counts too.
    QEventLoop after;
    QTimer::singleShot(5, &after, &QEventLoop::quit);
    after.exec();
    return longest;
}

// The same while the window saves or prints, until it has written everything it was asked.
qint64 LongestGap(nerumbo::PapyrusWindow& window, const std::function<void()>& start)
{
    return LongestGap(start, [&](QEventLoop& loop) {
        QObject::connect(&window, &nerumbo::PapyrusWindow::outputEnded, &loop, &QEventLoop::quit);
    });
}

// The floor: the same wait while another thread only spins for `ms`, so
// that what the machine's other work costs the window is seen apart from
// what the save costs it.
qint64 LongestGapWhileSpinning(qint64 ms)
{
    std::thread spinner;
    std::atomic<bool> done = false;
    const qint64 gap = LongestGap(
        [&] {
            spinner = std::thread([&] {
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < ms) { }
                done = true;
            });
        },
        [&](QEventLoop& loop) {
            auto* poll = new QTimer(&loop);
            QObject::connect(poll, &QTimer::timeout, &loop, [&] {
                if (done)
                    loop.quit();
            });
            poll->start(1);
        });
    spinner.join();
    return gap;
}

int RunGaps()
{
    Fixture& scenes = Scenes();
    const auto window = nerumbo::CreateWindows();
    window->resize(scenes.standard.client);
    window->show();
    window->translate(Text);
    // Its first paint too, before anything is measured.
    window->repaint();
    QCoreApplication::processEvents();
    for (const bool photo : {false, true}) {
        if (photo) {
            window->background()->setPicture(scenes.overPhoto.background.picture());
            // The photo's first paint on the screen is the cost of choosing it, not of a save.
            window->repaint();
            QCoreApplication::processEvents();
        }
        for (const auto format :
            {nerumbo::ImageFormat::Png, nerumbo::ImageFormat::Svg, nerumbo::ImageFormat::Pdf}) {
            const QString file
                = scenes.folder.filePath(QStringLiteral("gap.") + nerumbo::ImageExtension(format));
            QElapsedTimer took;
            took.start();
            const qint64 gap = LongestGap(*window, [&] { window->saveTo(file, format); });
            const qint64 floor = LongestGapWhileSpinning(took.elapsed());
            std::printf(
                "%-22s save %s: longest event-loop gap %lld ms; floor (a thread spinning as long) %lld ms\n",
                photo ? "over the photo" : "standard papyrus", qPrintable(nerumbo::ImageExtension(format)),
                static_cast<long long>(gap), static_cast<long long>(floor));
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scenes.folder.filePath(QStringLiteral("printed.pdf")));
        printer.setPageOrientation(QPageLayout::Landscape);
        QElapsedTimer took;
        took.start();
        const qint64 gap = LongestGap(*window, [&] { window->printWith(printer); });
        const qint64 floor = LongestGapWhileSpinning(took.elapsed());
        std::printf("%-22s print (PDF file, 1200 dpi): longest event-loop gap %lld ms; floor %lld ms\n",
            photo ? "over the photo" : "standard papyrus", static_cast<long long>(gap),
            static_cast<long long>(floor));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--gap") == 0)
        return RunGaps();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    const auto name = [](nerumbo::ImageFormat format, bool photo) {
        return "BM_Save/format:" + std::to_string(int(format)) + "/photo:" + std::to_string(int(photo));
    };
    std::printf("\nsaving against the PNG at twice the size, same run (targets <= 1.5)\n");
    for (const bool photo : {false, true}) {
        const double png = t[name(nerumbo::ImageFormat::Png, photo)];
        for (const auto format : {nerumbo::ImageFormat::Svg, nerumbo::ImageFormat::Pdf})
            std::printf("  %-18s %s / PNG : %.2f\n", photo ? "over the photo" : "standard papyrus",
                qPrintable(nerumbo::ImageExtension(format).toUpper()),
                png > 0 ? t[name(format, photo)] / png : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
