#pragma once

#include <functional>

class QNetworkAccessManager;
class QObject;

// What tests replace in the production test lab: one time scale for every
// wait, pause and time-out, the network access manager each test object and
// the bench use, and the request to end the program. Set only by tests.
class TestLabHooks
{
public:
    using ManagerFactory = std::function<QNetworkAccessManager*(QObject* parent)>;
    using Quit = std::function<void(int exitCode)>;

    // 1.0 in the program; a test passes e.g. 0.01 to run a 5 s wait in 50 ms.
    static double timeScale();
    static void setTimeScale(double scale);
    // The duration ms under the time scale, at least 1 ms when ms is positive.
    static int scaled(int ms);

    // Creates a manager with the given parent: the factory a test set, else a plain one.
    static QNetworkAccessManager* createNetworkAccessManager(QObject* parent);
    static void setNetworkAccessManagerFactory(ManagerFactory factory);

    // Ends the program with the exit code: the replacement a test set, else
    // QCoreApplication::exit, posted so that it also holds when asked before
    // the event loop has started.
    static void quit(int exitCode);
    static void setQuit(Quit quit);
};
