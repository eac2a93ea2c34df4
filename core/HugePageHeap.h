#pragma once

#include <optional>
#include <string>

// Lets the C library back the program's heap with transparent huge pages. A big network keeps
// hundreds of thousands of small objects, and the first touch of each fresh 4 KB page is paid
// for in the kernel; on a virtual machine that costs several microseconds per page, more than
// filing a poll reply itself. glibc takes this choice only at start, from GLIBC_TUNABLES, so the
// program starts itself once more with it set, and then gives back the environment it was
// started with, so that processes it starts in turn see nothing of it.
class HugePageHeap
{
public:
    // Called first thing in main. Starts the program anew (this call does not return then) when
    // the heap can gain from it; otherwise, and when that start fails, returns and the program
    // goes on as it is. After the new start it restores the environment.
    static void adopt(char** argv);

    // The GLIBC_TUNABLES text for the new start, or none when it would gain nothing: glibc older
    // than 2.35 (no such tunable), huge pages never or always used by the kernel anyway (thpMode
    // is the text of /sys/kernel/mm/transparent_hugepage/enabled), the operator already chose in
    // GLIBC_TUNABLES (tunables, null when unset), or this is the new start already.
    static std::optional<std::string> restartTunables(const char* glibcVersion, const char* tunables,
                                                      const std::string& thpMode, bool restarted);

    // Puts GLIBC_TUNABLES back as it was before the new start and clears the marks of it; does
    // nothing in a process that was not started anew.
    static void restoreEnvironment();

    // Names of the marks the new start carries in its environment.
    static constexpr const char* RestartedVariable = "ORVINET_HEAP_RESTARTED";
    static constexpr const char* PreviousVariable = "ORVINET_HEAP_PREVIOUS_TUNABLES";
};
