#include "Application.h"
#include "ErrorReport.h"
#include "Wording.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void reportText_data();
    void reportText();
    void escapedErrorIsReportedAndProgramGoesOn();
    void commandErrorIsReported();
};

void TestApplication::reportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Bitmap image is not valid"
                                             << "Bitmap image is not valid.";
    QTest::newRow("closing parenthesis is below the full stop") << "Unknown picture file extension (.jpg)"
                                                                << "Unknown picture file extension (.jpg)";
    QTest::newRow("full stop kept single") << "Fine."
                                           << "Fine.";
    QTest::newRow("hyphen is below the full stop") << "a-"
                                                   << "a-";
    QTest::newRow("exclamation mark") << "Attenzione!"
                                      << "Attenzione!";
    QTest::newRow("slash is above the full stop") << "x/"
                                                  << "x/.";
    QTest::newRow("digit") << "Errore 5"
                           << "Errore 5.";
    QTest::newRow("accented letter") << "Non è così"
                                     << "Non è così.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestApplication::reportText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(nerumbo::WithFullStop(message), shown);
}

namespace {

// Waits for the error report, records it and dismisses it.
struct ReportCatcher {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;

    ReportCatcher()
    {
        // Polled: the report may come up before or after the first timer
        // turn, depending on where the failing event sits in the queue.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    void reset()
    {
        title.clear();
        text.clear();
        icon = QMessageBox::NoIcon;
        seen = false;
    }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    }

    QTimer m_timer;
};

// A handler that fails. Its event comes through the event loop, as the
// user's would; a plain object keeps Qt's own widget code (built without
// exception support) out of the unwinding, so nothing leaks under LSan.
class ThrowingObject : public QObject {
public:
    static constexpr QEvent::Type Command = QEvent::User;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == Command)
            throw std::runtime_error("Bitmap image is not valid");
        return QObject::event(event);
    }
};

} // namespace

void TestApplication::escapedErrorIsReportedAndProgramGoesOn()
{
    ThrowingObject handler;

    ReportCatcher catcher;
    QCoreApplication::postEvent(&handler, new QEvent(ThrowingObject::Command));
    QTRY_VERIFY(catcher.seen);
    QCOMPARE(catcher.title, QStringLiteral("Valtrisco Nerumbo"));
    QCOMPARE(catcher.text, QStringLiteral("Bitmap image is not valid."));
    QCOMPARE(catcher.icon, QMessageBox::Critical);

    // The event loop goes on: a second failure is reported again.
    catcher.reset();
    QCoreApplication::postEvent(&handler, new QEvent(ThrowingObject::Command));
    QTRY_VERIFY(catcher.seen);
}

void TestApplication::commandErrorIsReported()
{
    ReportCatcher catcher;
    bool after = false;
    nerumbo::RunCommand([] { throw std::runtime_error("Unknown picture file extension (.jpg)"); });
    after = true;
    QVERIFY(catcher.seen);
    QVERIFY(after);
    QCOMPARE(catcher.text, QStringLiteral("Unknown picture file extension (.jpg)"));
}

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
