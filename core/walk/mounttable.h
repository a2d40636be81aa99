// Which file system a path is on, from the kernel's table of mounts: known
// without a request to that file system, which may be a share that never
// answers. A walk takes a slot of that file system (walkpool.h) before it
// opens the folder it was asked about.
#ifndef VORLUND_CORE_WALK_MOUNTTABLE_H
#define VORLUND_CORE_WALK_MOUNTTABLE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorlund
{

class MountTable
{
public:
    // Every file system mounted now (Linux: /proc/self/mountinfo); none
    // where the table cannot be read, and on Windows, where a path's text
    // names its volume. (One source file per platform.)
    MountTable();

    // The device of the file system mounted at the longest mount point
    // that holds `path` (taken from the working folder when relative), as
    // the kernel numbers it; kUnknownDevice where no mount is known. A path
    // through a link to another file system is placed by its text. On
    // Windows, a number for the volume the path's text names (a drive, a
    // server's share).
    std::uint64_t DeviceOf(const std::string& path) const;

    // The device that stands for every file system the table does not know:
    // they share their slots.
    static const std::uint64_t kUnknownDevice = ~std::uint64_t{0} - 1;

private:
    // Where the table is read (Linux): each mount point and its device.
    std::vector<std::pair<std::string, std::uint64_t>> m_mounts;
};

} // namespace vorlund

#endif
