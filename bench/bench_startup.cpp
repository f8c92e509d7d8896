// A whole process from start to the first painted window, then out: the real
// start-up of the program, or the floor beside it, a plain white window of
// the papyrus' size. Timed from outside (bench/measure.sh).
//
//   bench_startup [--minimal] [--rss]
//   --minimal  the floor instead of the program
//   --rss      print the resident memory at the first paint
#include "Application.h"
#include "Nerumbo.h"
#include "PapyrusWindow.h"
#include "ResidentMemory.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool PrintResident = false;

// Leaves the event loop at once: nothing queued after the first paint counts.
void FirstPaintDone()
{
    if (PrintResident)
        std::printf("resident KiB at first paint: %ld\n", ResidentKiB());
    QCoreApplication::exit(0);
}

class WhiteWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_done) {
            m_done = true;
            FirstPaintDone();
        }
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    bool minimal = false;
    for (int i = 1; i < argc; ++i) {
        minimal = minimal || std::strcmp(argv[i], "--minimal") == 0;
        PrintResident = PrintResident || std::strcmp(argv[i], "--rss") == 0;
    }
    if (minimal) {
        QApplication app(argc, argv);
        WhiteWindow window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        window.resize(1080, 722);
        window.show();
        return QApplication::exec();
    }
    nerumbo::Application app(argc, argv);
    const auto papyrus = nerumbo::ShowPapyrus(app);
    QObject::connect(papyrus.get(), &nerumbo::PapyrusWindow::firstPainted, &app, &FirstPaintDone);
    return QApplication::exec();
}
