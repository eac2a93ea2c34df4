#pragma once

#include <QtGlobal>

// What the benchmarks share: entering a private network namespace, the kernel's and the
// process's figures, option values, and the second process that streams ArtDmx on loopback.
namespace BenchSupport {

// True when the process's network namespace holds nothing but loopback.
bool onlyLoopback();

// Moves the process into a private network namespace unless it already runs in one, then brings
// loopback up. Must run before any thread exists: a namespace change applies to the calling
// thread only. When that fails it prints "<program>: cannot create a private network namespace
// (<reason>)<advice>" and exits.
void enterPrivateNetwork(const char* program, const char* advice);

// The kernel's count of UDP datagrams dropped for a full receive buffer (RcvbufErrors).
quint64 udpRcvbufErrors();

// User plus system CPU time of the whole process.
qint64 cpuMicroseconds();

// Prints the message and the program's usage, then exits; never returns.
using UsageError = void (*)(const char* message);

// The value after the option at argv[i], a whole number from low to high; i moves onto it.
long optionValue(int argc, char** argv, int& i, long low, long high, UsageError usage);

// A UDP socket bound to 127.0.0.2, the one console the benchmarks' sender plays. Returns -1 with
// errno set and failedCall naming the call that failed ("socket" or "bind").
int openConsoleSocket(const char** failedCall);

struct ArtDmxStream
{
    const char* program = "";
    int universes = 1;
    double rate = 1;        // datagrams per second over all universes
    double seconds = 1;     // how long to send
    bool sequenced = false; // number the frames 1-255 in Sequence
};

// Sends full 512-slot ArtDmx frames round-robin over the universes to 127.0.0.1 on the Art-Net
// port, paced in 1 ms steps and in batches so the highest rates keep up; the first slot changes
// with every frame, as live DMX does. Never runs longer than the stream's seconds plus one.
// Returns the datagrams sent.
quint64 sendArtDmxStream(int fd, const ArtDmxStream& stream);

} // namespace BenchSupport
