// The program's entry point on Windows: WinMain hands over to the toolkit's
// entry, and a normal end of the main window becomes exit status 0.
#include "app/vorlundapp.h"

#include <wx/init.h>

#include <windows.h>

wxIMPLEMENT_APP_NO_MAIN(VorlundApp);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                   int showCommand)
{
    return VorlundApp::ExitStatus(
        wxEntry(instance, previous, commandLine, showCommand));
}
