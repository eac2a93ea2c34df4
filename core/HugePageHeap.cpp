/*
 * Decides at start whether to run the program once more with a glibc tunable set, and tidies the
 * environment afterwards. The first process notes the old GLIBC_TUNABLES and a mark in environment
 * variables and replaces itself through execv; the second finds the mark in adopt(), restores the
 * environment and carries on. The mark therefore has to be set before execv and looked at before
 * anything else.
 */
#include "HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVINET_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVINET_OWN_ALLOCATOR 1
#endif

namespace {

const char* const Tunable = "glibc.malloc.hugetlb";

// Compares the parts as numbers, so 2.4 is older than 2.35. A null text, or one without two
// numbers, counts as too old.
bool versionAtLeast(const char* version, int wantedMajor, int wantedMinor)
{
    int major = 0;
    int minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

} // namespace

std::optional<std::string> HugePageHeap::restartTunables(const char* glibcVersion, const char* tunables,
                                                         const std::string& thpMode, bool restarted)
{
    if (restarted || !versionAtLeast(glibcVersion, 2, 35))
        return std::nullopt;
    // Only where the kernel gives huge pages on request: with "[always]" the heap has them
    // already, with "[never]" nobody does.
    if (thpMode.find("[madvise]") == std::string::npos)
        return std::nullopt;
    const std::string current = tunables ? tunables : "";
    // Any mention of the tunable counts as the operator's choice, also one that turns it off.
    if (current.find(Tunable) != std::string::npos)
        return std::nullopt;
    const std::string setting = std::string(Tunable) + "=1";
    // glibc separates tunables with colons: "glibc.malloc.check=3" becomes
    // "glibc.malloc.check=3:glibc.malloc.hugetlb=1".
    return current.empty() ? setting : current + ':' + setting;
}

void HugePageHeap::restoreEnvironment()
{
    // Without the mark GLIBC_TUNABLES belongs to whoever started the program and must stay
    // untouched.
    if (!std::getenv(RestartedVariable))
        return;
    if (const char* previous = std::getenv(PreviousVariable))
        ::setenv("GLIBC_TUNABLES", previous, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
    ::unsetenv(PreviousVariable);
    ::unsetenv(RestartedVariable);
}

void HugePageHeap::adopt(char** argv)
{
    if (std::getenv(RestartedVariable)) {
        restoreEnvironment();
        return;
    }
#if defined(__GLIBC__) && defined(__linux__) && !defined(ORVINET_OWN_ALLOCATOR)
    // If the file cannot be read the mode is empty, which contains no "[madvise]", so no new start
    // follows.
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string mode((std::istreambuf_iterator<char>(modeFile)), std::istreambuf_iterator<char>());
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // The mark was ruled out above, hence the false.
    const std::optional<std::string> wanted = restartTunables(gnu_get_libc_version(), tunables, mode, false);
    if (!wanted || !argv || !argv[0])
        return;
    // Stored only when it was set: restoreEnvironment() takes the missing variable as the sign to
    // unset GLIBC_TUNABLES rather than to set it to something.
    if (tunables)
        ::setenv(PreviousVariable, tunables, 1);
    ::setenv(RestartedVariable, "1", 1);
    ::setenv("GLIBC_TUNABLES", wanted->c_str(), 1);
    ::execv("/proc/self/exe", argv);
    // The new start failed: go on as started, with the environment as it was.
    restoreEnvironment();
#else
    // A sanitizer's allocator (or another C library) takes no glibc tunables.
    (void)argv;
#endif
}
