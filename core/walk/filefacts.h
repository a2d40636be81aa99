// What File Details shows of a file beyond what its folder's listing gave
// (what it takes on the disk, a link's target), asked of the disk on a
// walker thread: a share that does not answer holds that thread, never the
// caller, who looks for the answer when it likes.
#ifndef VORLUND_CORE_WALK_FILEFACTS_H
#define VORLUND_CORE_WALK_FILEFACTS_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vorlund
{

struct FileFacts
{
    // What the file takes on the disk, where that differs from its length
    // (TakesOtherOnDisk).
    bool takesOther = false;
    std::uint64_t onDisk = 0;
    // A link's target; empty where it is no link or could not be read.
    std::string linkTarget;
};

class FileFactsAsked
{
public:
    // Asks at once for the facts of the file `path` of `length` bytes; its
    // blocks unless it is a link, its target if it is. Where too many
    // earlier requests still wait on their disks, nothing is asked and
    // the answer never comes.
    FileFactsAsked(std::string path, std::uint64_t length, bool isLink);
    // Lets go of the request: a request still waiting on its disk ends on
    // its own, its answer thrown away.
    ~FileFactsAsked();
    FileFactsAsked(const FileFactsAsked&) = delete;
    FileFactsAsked& operator=(const FileFactsAsked&) = delete;

    // Whether the answer came; it stays as it is from then on.
    bool Answered() const;
    // Waits for the answer at most `timeout`; answers whether it came.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // The answer, once it came.
    const FileFacts& Facts() const;

    // Requests of the process still waiting on their disks. For tests.
    static int Waiting();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vorlund

#endif
