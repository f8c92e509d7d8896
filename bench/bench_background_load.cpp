// How long the papyrus' own thread is held up while a picture file becomes
// its background ("Cambia Papiro" after the file is chosen): a 10 ms timer
// runs throughout, and the longest time between its ticks is what the user
// feels as a frozen window.
//
//   bench_background_load [--on-window-thread] FILE...
//   --on-window-thread  decode on the window's thread, for comparison
//
// Or how long the program takes to end when its window is closed while a
// picture is still loading:
//
//   bench_background_load --close-after MS FILE
//
// starts loading FILE, closes the window MS milliseconds later and prints
// when it did, in milliseconds since the epoch; the caller takes the time
// the process ended (`date +%s%3N`) and subtracts.
#include "BackgroundView.h"
#include "CreateWindows.h"
#include "PapyrusWindow.h"
#include "Picture.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Figures {
    qint64 total = 0; // from the request to the picture in place, ms
    qint64 longestGap = 0; // ms
    qint64 gapEnd = 0; // when it ended, ms from the request
};

Figures Measure(nerumbo::PapyrusWindow& papyrus, const QString& file, bool onWindowThread)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    Figures figures;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > figures.longestGap) {
            figures.longestGap = now - lastTick;
            figures.gapEnd = now;
        }
        lastTick = now;
    });
    QEventLoop loop;
    QObject::connect(&papyrus, &nerumbo::PapyrusWindow::backgroundLoadEnded, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    QTimer::singleShot(0, &papyrus, [&] {
        if (!onWindowThread) {
            papyrus.loadBackground(file);
            return;
        }
        try {
            papyrus.background()->setPicture(nerumbo::LoadPicture(file, papyrus.backgroundDecodeSize()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        emit papyrus.backgroundLoadEnded();
    });
    loop.exec();
    figures.total = clock.elapsed();
    // The picture is painted after the load has ended: that counts too.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    return figures;
}

// As the program runs: the window closed, the application's loop ends, the
// windows go, and then the application.
int CloseWhileLoading(nerumbo::PapyrusWindow& papyrus, const QString& file, int closeAfter)
{
    papyrus.loadBackground(file);
    QTimer::singleShot(closeAfter, &papyrus, [&papyrus] {
        std::printf("closed at %lld\n", QDateTime::currentMSecsSinceEpoch());
        std::fflush(stdout);
        papyrus.close();
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool onWindowThread = false;
    int closeAfter = -1;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--on-window-thread") == 0)
            onWindowThread = true;
        else if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc)
            closeAfter = std::atoi(argv[++i]);
        else
            files << QString::fromLocal8Bit(argv[i]);
    }
    const auto papyrus = nerumbo::CreateWindows();
    papyrus->show();
    QEventLoop shown;
    QObject::connect(papyrus.get(), &nerumbo::PapyrusWindow::firstPainted, &shown, &QEventLoop::quit);
    shown.exec();
    if (closeAfter >= 0 && files.size() == 1)
        return CloseWhileLoading(*papyrus, files.constFirst(), closeAfter);

    std::printf("%-40s %10s %16s %14s\n", "picture", "loaded ms", "longest gap ms", "gap ended ms");
    for (const QString& file : files) {
        const Figures figures = Measure(*papyrus, file, onWindowThread);
        std::printf("%-40s %10lld %16lld %14lld\n", qPrintable(file), figures.total, figures.longestGap,
            figures.gapEnd);
    }
    return 0;
}
