// The program's entry point: hands over to the toolkit's entry and turns a
// normal end of the main window into exit status 0.
#include "app/vorlundapp.h"

#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(VorlundApp);

int main(int argc, char** argv)
{
    return VorlundApp::ExitStatus(wxEntry(argc, argv));
}
