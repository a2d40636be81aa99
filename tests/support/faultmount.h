// A faultfs file system (tests/tools/faultfs.c) mounted for one test: a
// real folder served through FUSE with delays and faults, unmounted, and
// its server ended, when the test lets go of it. Linux only.
#ifndef VORLUND_TESTS_FAULTMOUNT_H
#define VORLUND_TESTS_FAULTMOUNT_H

#include <string>
#include <vector>

class FaultMount
{
public:
    // Why mounting cannot work here (no faultfs built, no /dev/fuse, no
    // right to mount), or empty when it can.
    static std::string Unavailable();

    // Serves `source` at a new mount point with faultfs's `options`
    // ("--delay-us", "500", "--rule", "readdir:/a:EIO", ...). Mounted()
    // tells whether it worked.
    FaultMount(const std::string& source, const std::vector<std::string>& options);
    // Ends the server, which also answers whatever it still holds, and
    // unmounts.
    ~FaultMount();
    FaultMount(const FaultMount&) = delete;
    FaultMount& operator=(const FaultMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const
    {
        return relative.empty() ? m_root : m_root + "/" + relative;
    }
    // The file whose existence releases the hung requests.
    const std::string& ReleaseFile() const { return m_release; }
    // Creates it: every hung request fails from now on.
    void Release() const;
    // Stops the server as a machine that stopped answering does: every
    // request made after it returns waits, until Resume.
    void Pause() const;
    void Resume() const;

private:
    std::string m_base; // a folder holding the mount point and the release file
    std::string m_root;
    std::string m_release;
    int m_pid = -1;
    bool m_mounted = false;
};

#endif
