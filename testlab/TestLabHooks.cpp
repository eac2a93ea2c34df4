#include "TestLabHooks.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <cmath>

namespace {
double& scaleValue()
{
    static double scale = 1.0;
    return scale;
}

TestLabHooks::ManagerFactory& managerFactory()
{
    static TestLabHooks::ManagerFactory factory;
    return factory;
}

TestLabHooks::Quit& quitFunction()
{
    static TestLabHooks::Quit quit;
    return quit;
}
} // namespace

double TestLabHooks::timeScale()
{
    return scaleValue();
}

void TestLabHooks::setTimeScale(double scale)
{
    scaleValue() = scale > 0 ? scale : 1.0;
}

int TestLabHooks::scaled(int ms)
{
    if (ms <= 0)
        return ms;
    const double value = std::round(ms * scaleValue());
    return value < 1 ? 1 : int(value);
}

QNetworkAccessManager* TestLabHooks::createNetworkAccessManager(QObject* parent)
{
    if (managerFactory())
        return managerFactory()(parent);
    return new QNetworkAccessManager(parent);
}

void TestLabHooks::setNetworkAccessManagerFactory(ManagerFactory factory)
{
    managerFactory() = std::move(factory);
}

void TestLabHooks::quit(int exitCode)
{
    if (quitFunction()) {
        quitFunction()(exitCode);
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // A run can end before the event loop runs (inside the main window's constructor), where an
    // exit is forgotten once the loop starts. Posted, it is taken up by the loop that runs next.
    QMetaObject::invokeMethod(
        application, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void TestLabHooks::setQuit(Quit quit)
{
    quitFunction() = std::move(quit);
}
