// VorlundApp: the application object. OnInit runs the program's whole life
// inside the main window's modal loop and answers false, so the toolkit
// never enters a main loop of its own.
#ifndef VORLUND_VORLUNDAPP_H
#define VORLUND_VORLUNDAPP_H

#include <wx/app.h>

class VorlundApp : public wxApp
{
    wxDECLARE_CLASS(VorlundApp);
    wxDECLARE_EVENT_TABLE();

public:
    VorlundApp();
    ~VorlundApp() override;

    void Init();
    bool OnInit() override;
    int OnExit() override;

    // The status the process ends with, given what the toolkit's entry
    // answered: 0 once the main window's modal loop has ended normally (the
    // entry answers -1 whenever OnInit answers false), else the entry's own.
    static int ExitStatus(int entryResult);

private:
    static bool s_ranToEnd;
};

wxDECLARE_APP(VorlundApp);

#endif
