#pragma once

#include <functional>

class QUrl;

// What tests replace in the production test lab: one time scale for every
// wait, pause and time-out, a guard over every HTTP request the test objects
// and the bench send, and the request to end the program. Set only by tests.
class TestLabHooks
{
public:
    using RequestGuard = std::function<bool(const QUrl& url)>;
    using Quit = std::function<void(int exitCode)>;

    // 1.0 in the program; a test passes e.g. 0.01 to run a 5 s wait in 50 ms.
    static double timeScale();
    static void setTimeScale(double scale);
    // The duration ms under the time scale, at least 1 ms when ms is positive.
    static int scaled(int ms);

    // Whether a request to url may be sent: the guard a test set, else always.
    static bool allowRequest(const QUrl& url);
    static void setRequestGuard(RequestGuard guard);

    // Ends the program with the exit code: the replacement a test set, else
    // QCoreApplication::exit, posted so that it also holds when asked before
    // the event loop has started.
    static void quit(int exitCode);
    static void setQuit(Quit quit);
};
