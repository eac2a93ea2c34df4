/*
 * Support for benchmark programs on Linux: a network namespace holding nothing but loopback,
 * readings of the kernel's UDP drop counter and the process's CPU time, option parsing, and a
 * paced sender of ArtDmx packets. enterPrivateNetwork() has to run before openConsoleSocket(),
 * because a socket stays in the namespace it was created in. The descriptor from
 * openConsoleSocket() is what sendArtDmxStream() sends on, and closing it is left to the caller.
 */
#include "BenchSupport.h"

#include "ArtDmx.h"
#include "ArtNetProtocol.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

namespace {

// Loopback starts out down in a new namespace. The flags are read first and written only if it is
// down, since writing them needs network privileges.
bool bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request;
    std::memset(&request, 0, sizeof(request));
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok && !(request.ifr_flags & IFF_UP)) {
        request.ifr_flags |= IFF_UP | IFF_RUNNING;
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return ok;
}

// Runs of spaces yield no empty entries, so names and values keep matching positions.
void splitOnSpaces(const std::string& text, std::vector<std::string>& out)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// A failed listing counts as not private. The array ends with an entry whose index is 0.
bool onlyLoopback()
{
    struct if_nameindex* names = if_nameindex();
    if (!names)
        return false;
    bool only = true;
    for (struct if_nameindex* n = names; n->if_index != 0; ++n) {
        if (std::strcmp(n->if_name, "lo") != 0)
            only = false;
    }
    if_freenameindex(names);
    return only;
}

// Call it before any thread is started: unshare() refuses a new user namespace to a process with
// several threads, and a new network namespace applies only to the calling thread.
void enterPrivateNetwork(const char* program, const char* advice)
{
    if (!onlyLoopback()) {
        // As root a plain new network namespace; otherwise one inside a new user namespace.
        if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            std::fprintf(stderr, "%s: cannot create a private network namespace (%s)%s\n", program,
                         std::strerror(errno), advice);
            std::exit(1);
        }
        if (!onlyLoopback()) {
            std::fprintf(stderr, "%s: the new network namespace is not private\n", program);
            std::exit(1);
        }
    }
    if (!bringLoopbackUp()) {
        std::fprintf(stderr, "%s: cannot bring loopback up: %s\n", program, std::strerror(errno));
        std::exit(1);
    }
}

quint64 udpRcvbufErrors()
{
    // "Udp:" appears twice in /proc/net/snmp: the field names, then the values.
    std::ifstream snmp("/proc/net/snmp");
    std::string line, names;
    while (std::getline(snmp, line)) {
        // The colon and space keep out the "UdpLite:" lines of the same file.
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        // The second line is matched to the first by position, so the field is found wherever the
        // kernel lists it. Without the file or the field the result is 0.
        std::vector<std::string> keys, values;
        splitOnSpaces(names, keys);
        splitOnSpaces(line, values);
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
            if (keys[i] == "RcvbufErrors")
                return std::strtoull(values[i].c_str(), nullptr, 10);
        }
    }
    return 0;
}

// User and system time of the whole process, all threads included.
qint64 cpuMicroseconds()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// Moves i on to the value, so the caller's loop steps over it. usage must not return: after a
// missing value the code would go on to parse argv[argc], a null pointer.
long optionValue(int argc, char** argv, int& i, long low, long high, UsageError usage)
{
    const std::string name = argv[i];
    if (i + 1 >= argc)
        usage(("missing value for " + name).c_str());
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(argv[++i], &end, 10);
    // Trailing text as in "12x" leaves end at the x, and a number too large for long sets errno;
    // both are rejected like a value outside low to high.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        usage(("bad value for " + name).c_str());
    return v;
}

int openConsoleSocket(const char** failedCall)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        *failedCall = "socket";
        return -1;
    }
    sockaddr_in source;
    std::memset(&source, 0, sizeof(source));
    source.sin_family = AF_INET;
    // The port stays 0, which lets the kernel choose a free one.
    source.sin_addr.s_addr = htonl(0x7f000002); // 127.0.0.2
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) {
        // close() may overwrite errno, and the caller needs the reason bind() failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        *failedCall = "bind";
        return -1;
    }
    return fd;
}

// Sends the universes in turn, one packet each per frame, and returns how many packets the kernel
// accepted. stream.universes must be at least 1, as the first packet is used without a check. The
// packets are prepared once; in the loop only the sequence and the first slot change.
quint64 sendArtDmxStream(int fd, const ArtDmxStream& stream)
{
    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(ArtNet::Port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<ArtDmx> packets(size_t(stream.universes));
    for (int u = 0; u < stream.universes; ++u) {
        ArtDmx& dmx = packets[size_t(u)];
        ArtNet::initRecord(dmx, ArtNet::OpDmx);
        ArtNet::setPortAddress(dmx, quint16(u));
        // The two length bytes, high one first, give 0x0200 = 512.
        dmx.LengthHi = 0x02;
        dmx.Length = 0x00;
        for (int slot = 0; slot < ArtNet::DmxSlots; ++slot)
            dmx.Data[slot] = quint8(slot + u);
    }

    constexpr int Batch = 64;
    mmsghdr messages[Batch];
    iovec vectors[Batch];
    std::memset(messages, 0, sizeof(messages));

    const quint64 total = quint64(stream.rate * stream.seconds);
    quint64 sent = 0;
    quint64 frame = 0;
    int universe = 0;
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    timespec next = start;
    const double deadline = stream.seconds + 1.0; // never run longer than asked, plus slack
    for (;;) {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsed = double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
        if (sent >= total || elapsed > deadline)
            break;
        // The amount owed follows from the time elapsed, so a late wake-up is caught up. At 44000
        // packets a second, 10 ms make 440 due; with 300 sent, the remaining 140 go out as 64, 64
        // and 12.
        const quint64 due = std::min<quint64>(total, quint64(elapsed * stream.rate));
        while (sent < due) {
            const int n = int(std::min<quint64>(Batch, due - sent));
            for (int i = 0; i < n; ++i) {
                ArtDmx& dmx = packets[size_t(universe)];
                // Runs from 1 to 255 and back to 1 (frame 254 gives 255, frame 255 gives 1),
                // because 0 means in Art-Net that sequencing is off.
                if (stream.sequenced)
                    dmx.Sequence = quint8(frame % 255 + 1);
                dmx.Data[0] = quint8(frame);
                vectors[i].iov_base = &dmx;
                vectors[i].iov_len = sizeof(ArtDmx);
                messages[i].msg_hdr.msg_name = &target;
                messages[i].msg_hdr.msg_namelen = sizeof(target);
                messages[i].msg_hdr.msg_iov = &vectors[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                if (++universe == stream.universes) {
                    universe = 0;
                    ++frame;
                }
            }
            const int done = ::sendmmsg(fd, messages, unsigned(n), 0);
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                std::fprintf(stderr, "%s sender: sendmmsg: %s\n", stream.program, std::strerror(errno));
                // Leaves only the inner loop; sending is tried again after the next tick until the
                // deadline passes.
                break;
            }
            sent += quint64(done);
        }
        // Ticks are absolute times 1 ms apart, so the time spent sending does not add up as drift.
        // The carry keeps tv_nsec valid: 999500000 becomes 500000 in the next second.
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    return sent;
}

} // namespace BenchSupport
