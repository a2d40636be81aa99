// The program as built, but every folder that a walk reads takes
// VORLUND_TEST_FOLDER_DELAY_MS milliseconds longer: a scan long enough for
// an end-to-end script's real input to land while it runs.
#include "app/vorlundapp.h"
#include "core/walk/foldertotal_internal.h"

#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(VorlundApp);

int main(int argc, char** argv)
{
    const char* delay = std::getenv("VORLUND_TEST_FOLDER_DELAY_MS");
    const std::chrono::milliseconds each(delay ? std::atoi(delay) : 0);
    vorlund::testhooks::afterFolderRead = [each](int) {
        std::this_thread::sleep_for(each);
    };
    return VorlundApp::ExitStatus(wxEntry(argc, argv));
}
