/*
 * Tells which device a path lies on, without opening the path itself. On Linux the constructor
 * reads the mount points once and DeviceOf picks the longest one that leads the path; later mounts
 * are not seen by that table. On Windows the table stays empty and the number is a hash of the
 * volume's name.
 */
#include "core/mounttable.h"

#include <fstream>
#include <sstream>

#ifdef __linux__
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include "core/winpath.h"

#include <cwctype>
#include <functional>
#endif

namespace vorlund
{

namespace
{

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

std::string MountTable::Unescaped(const std::string& field)
{
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        // A backslash and three octal digits make one byte: "\040" gives 0 * 64 + 4 * 8 + 0 = 32,
        // a space. A backslash without three such digits after it is kept as it is.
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

MountTable::MountTable()
{
#ifdef __linux__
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
        // Kept in the order read, which DeviceOf relies on when two mounts share a point.
        m_mounts.emplace_back(Unescaped(point), makedev(major, minor));
    }
#endif
}

std::uint64_t MountTable::DeviceOf(const std::string& path) const
{
#ifdef _WIN32
    // The volume named by the path's text: a drive or a server's share.
    std::wstring volume = winpath::VolumeOf(winpath::ExtendedPath(path));
    if (volume.empty())
        return kUnknownDevice;
    // Lower case, so that "C:" and "c:" give the same number.
    for (wchar_t& c : volume)
        c = static_cast<wchar_t>(std::towlower(c));
    return std::hash<std::wstring>()(volume) & ~std::uint64_t{3};
#endif
    std::string whole = path;
#ifdef __linux__
    if (whole.empty() || whole[0] != '/')
    {
        char here[4096];
        if (!getcwd(here, sizeof here))
            return kUnknownDevice;
        whole = std::string(here) + "/" + whole;
    }
#endif
    std::size_t longest = 0;
    std::uint64_t device = kUnknownDevice;
    // The last mount on a point is the one seen there.
    for (const auto& mount : m_mounts)
    {
        const std::string& point = mount.first;
        // The match must end at a whole name: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". The
        // root is let through apart, since no second slash follows its own.
        const bool holds =
            whole.compare(0, point.size(), point) == 0 &&
            (point == "/" || whole.size() == point.size() || whole[point.size()] == '/');
        // Equal length counts too, so a later mount on the same point replaces the earlier one.
        if (holds && point.size() >= longest)
        {
            longest = point.size();
            device = mount.second;
        }
    }
    return device;
}

} // namespace vorlund
