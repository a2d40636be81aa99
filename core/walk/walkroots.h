// What a walk knows of the folders it was asked about, its roots, while its
// threads walk them: what each has counted, what could not be read below it
// and why, and how many of its tasks are under way, so that each total is
// told once, as soon as its last task has finished. Shared by the native
// walks of every platform.
#ifndef VORLUND_CORE_WALK_WALKROOTS_H
#define VORLUND_CORE_WALK_WALKROOTS_H

#include "core/walk/foldertotal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorlund
{

// What could not be read below one folder: how many places, one of the
// reasons, each place told to the walk's control where it asks
// (WalkControl::unreadable). What vanished is not counted: it is gone, not
// unread. Safe to use from every thread of a walk.
class Misses
{
public:
    explicit Misses(WalkControl* control = nullptr) : m_control(control) {}
    void SetControl(WalkControl* control) { m_control = control; }

    // Counts `path` (a folder when `folder`) that failed with `error`, unless
    // the error says it vanished, and tells it where that is asked for.
    void Add(const std::string& path, bool folder, int error);
    // Whether places are told: only then need a caller make their paths.
    bool Reporting() const { return m_control && m_control->unreadable; }
    std::uint64_t Count() const { return m_count.load(std::memory_order_relaxed); }
    int Error() const { return m_error.load(std::memory_order_relaxed); }

private:
    WalkControl* m_control;
    std::atomic<std::uint64_t> m_count{0};
    std::atomic<int> m_error{0};
};

// The roots of one walk, by their index in the list asked about. A root's
// first task is under way from the start; a task that finds more work says
// how many tasks it opens before it hands them out, and every task ends by
// Finished, with what it counted. The root's total is told through `done`,
// on the thread that finishes its last task.
class RootTotals
{
public:
    using Done = std::function<void(std::size_t, const FolderTotal&)>;

    RootTotals(std::size_t count, WalkControl* control, Done done);

    // `count` more tasks of `root` are under way.
    void Opened(std::uint32_t root, std::size_t count);
    // A task of `root` has finished, having counted `bytes`.
    void Finished(std::uint32_t root, std::uint64_t bytes);
    // Written by the root's first task only: the root opened as a folder, or
    // why it could not be (the error is counted among its misses where it
    // is not that the root is gone).
    void SetOpened(std::uint32_t root) { m_roots[root].isFolder = true; }
    void SetNotOpened(std::uint32_t root, const std::string& path, int error);
    Misses& MissesOf(std::uint32_t root) { return m_roots[root].misses; }

private:
    struct Root
    {
        std::atomic<std::uint64_t> bytes{0};
        std::atomic<std::int64_t> open{1}; // its tasks not yet finished
        Misses misses;
        bool isFolder = false;
        int error = 0;
    };

    WalkControl* const m_control;
    std::unique_ptr<Root[]> m_roots;
    const Done m_done;
};

} // namespace vorlund

#endif
