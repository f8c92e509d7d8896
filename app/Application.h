#pragma once

#include <QApplication>

namespace nerumbo {

/// The application object. Any error that escapes a command is shown to the
/// user in the one error report and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace nerumbo
