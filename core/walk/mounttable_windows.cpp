// The file systems of Windows: the volume a path's text names (a drive, a
// server's share) is known without asking it.
#include "core/walk/mounttable.h"

#include "core/walk/winpath.h"

#include <cwctype>
#include <functional>

namespace vorlund
{

MountTable::MountTable()
{
}

std::uint64_t MountTable::DeviceOf(const std::string& path) const
{
    std::wstring volume = winpath::VolumeOf(winpath::ExtendedPath(path));
    if (volume.empty())
        return kUnknownDevice;
    for (wchar_t& c : volume)
        c = static_cast<wchar_t>(std::towlower(c));
    return std::hash<std::wstring>()(volume) & ~std::uint64_t{3};
}

} // namespace vorlund
