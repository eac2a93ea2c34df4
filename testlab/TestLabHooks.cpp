#include "TestLabHooks.h"

#include <QCoreApplication>
#include <QUrl>
#include <cmath>

namespace {
double& scaleValue()
{
    static double scale = 1.0;
    return scale;
}

TestLabHooks::RequestGuard& requestGuard()
{
    static TestLabHooks::RequestGuard guard;
    return guard;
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

bool TestLabHooks::allowRequest(const QUrl& url)
{
    return !requestGuard() || requestGuard()(url);
}

void TestLabHooks::setRequestGuard(RequestGuard guard)
{
    requestGuard() = std::move(guard);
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
