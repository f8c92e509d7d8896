#pragma once

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryFile>

// Qt's offscreen platform has one 800 × 600 screen; a test that is about how
// windows fit a real screen asks for one of `size` (logical pixels), before
// the application object is made. Other platforms are left as they are.
inline void UseOffscreenScreen(QSize size)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    // Read when the application object is made; removed when the test ends.
    static QTemporaryFile config(QStringLiteral("nerumbo-screen-XXXXXX.json"));
    if (!config.open())
        return;
    config.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(size.width())
                     .arg(size.height())
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}
