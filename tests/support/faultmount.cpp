#include "support/faultmount.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef VORLUND_FAULTFS
#define VORLUND_FAULTFS ""
#endif

namespace
{

// From the kernel's table, not by asking the mount point itself, which
// a hung file system would never answer.
bool IsMountPoint(const std::string& path)
{
    FILE* mounts = std::fopen("/proc/self/mounts", "r");
    if (!mounts)
        return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, mounts))
    {
        char device[1024], point[2048];
        found = std::sscanf(line, "%1023s %2047s", device, point) == 2 && path == point;
    }
    std::fclose(mounts);
    return found;
}

// Waits for the server told to end; one that has not ended within 10 s is
// killed, and said to be, rather than holding the test for good.
void EndServer(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            std::fprintf(stderr, "faultfs did not end on SIGTERM; killed\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

std::string FaultMount::Unavailable()
{
    if (std::string(VORLUND_FAULTFS).empty())
        return "faultfs was not built (no libfuse3)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "no access to /dev/fuse";
    if (geteuid() != 0 && access("/usr/bin/fusermount3", X_OK) != 0)
        return "not root, and no fusermount3";
    return std::string();
}

FaultMount::FaultMount(const std::string& source, const std::vector<std::string>& options)
{
    char pattern[] = "/tmp/vorlund-fault-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    m_base = pattern;
    m_root = m_base + "/mnt";
    m_release = m_base + "/release";
    mkdir(m_root.c_str(), 0755);

    std::vector<std::string> words{VORLUND_FAULTFS, "--release", m_release};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(source);
    words.push_back(m_root);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const pid_t test = getpid();
    m_pid = fork();
    if (m_pid == 0)
    {
        // The server ends with the test: one left behind, paused or holding
        // requests, would hold whatever else touches its mount point (a
        // listing of the mounts, a later test) for good.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test)
            _exit(127);
        // Nothing of the test's output stays open in the server.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(m_mounted = IsMountPoint(m_root)) && std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FaultMount::Release() const
{
    if (FILE* file = std::fopen(m_release.c_str(), "w"))
        std::fclose(file);
}

void FaultMount::Pause() const
{
    if (m_pid <= 0 || kill(m_pid, SIGSTOP) != 0)
        return;
    // The stop reaches the server's threads one by one; a request made
    // before the last of them has stopped may still be answered. The
    // parent hears of the stop once every thread has.
    while (waitpid(m_pid, nullptr, WUNTRACED) == -1 && errno == EINTR)
    {
    }
}

void FaultMount::Resume() const
{
    if (m_pid > 0)
        kill(m_pid, SIGCONT);
}

FaultMount::~FaultMount()
{
    if (m_pid > 0)
    {
        // The server answers what it holds as it ends; a detached unmount
        // then goes through whoever still has something open there.
        Resume();
        kill(m_pid, SIGTERM);
        EndServer(m_pid);
    }
    if (m_mounted && IsMountPoint(m_root) && umount2(m_root.c_str(), MNT_DETACH) != 0)
    {
        const std::string command = "fusermount3 -u -z '" + m_root + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not unmount %s\n", m_root.c_str());
    }
    rmdir(m_root.c_str());
    unlink(m_release.c_str());
    rmdir(m_base.c_str());
}
