// wx-total FOLDER: the toolkit's wxDir::GetTotalSize of the folder.
#include <wx/dir.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk() || argc != 2)
        return 1;
    const wxULongLong total = wxDir::GetTotalSize(wxString(argv[1]));
    std::printf("%s\n", static_cast<const char*>(total.ToString().utf8_str()));
    return 0;
}
