// The program's embedded icons, looked up by resource name.
#ifndef VORLUND_ICONRESOURCES_H
#define VORLUND_ICONRESOURCES_H

#include <wx/icon.h>
#include <wx/string.h>

// The 16x16 icon embedded under `name` ("folder" or "file"). Names match
// without regard to case, as Windows matches resource names; an unknown name
// gives the null icon. The caller owns the returned icon.
wxIcon LoadIconResource(const wxString& name);

#endif
