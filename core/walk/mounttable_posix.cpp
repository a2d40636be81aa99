// The table of mounts on Linux: /proc/self/mountinfo.
#include "core/walk/mounttable.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vorlund
{

namespace
{

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// A mountinfo mount point as a path: \\040 and the like unescaped.
std::string Unescaped(const std::string& field)
{
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size() &&
            IsOctal(field[i + 1]) && IsOctal(field[i + 2]) && IsOctal(field[i + 3]))
        {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        }
        else
        {
            path += field[i];
        }
    }
    return path;
}

// The device of the longest mount point of `mounts` that holds the
// absolute path `whole`, by its text.
std::uint64_t DeviceAt(const std::vector<std::pair<std::string, std::uint64_t>>& mounts,
                       const std::string& whole)
{
    std::size_t longest = 0;
    std::uint64_t device = MountTable::kUnknownDevice;
    // The last mount on a point is the one seen there.
    for (const auto& mount : mounts)
    {
        const std::string& point = mount.first;
        const bool holds =
            whole.compare(0, point.size(), point) == 0 &&
            (point == "/" || whole.size() == point.size() || whole[point.size()] == '/');
        if (holds && point.size() >= longest)
        {
            longest = point.size();
            device = mount.second;
        }
    }
    return device;
}

} // namespace

MountTable::MountTable()
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line))
    {
        // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT ...
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        unsigned major = 0, minor = 0;
        char colon = 0;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        std::istringstream numbers(device);
        if (!(numbers >> major >> colon >> minor) || colon != ':')
            continue;
        m_mounts.emplace_back(Unescaped(point), makedev(major, minor));
    }
}

std::uint64_t MountTable::DeviceOf(const std::string& path) const
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/')
    {
        char here[4096];
        if (!getcwd(here, sizeof here))
            return kUnknownDevice;
        whole = std::string(here) + "/" + whole;
    }
    return DeviceAt(m_mounts, whole);
}

} // namespace vorlund
