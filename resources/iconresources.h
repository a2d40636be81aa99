// The program's embedded icons, looked up by resource name.
#ifndef VORLUND_ICONRESOURCES_H
#define VORLUND_ICONRESOURCES_H

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// The icon embedded under `name` ("folder" or "file"), `pixels` wide and
// high: the picture drawn for that size (16, 20, 24, 32, 40 or 48), else the
// nearest larger one scaled down. Names match without regard to case, as
// Windows matches resource names; an unknown name gives the null icon. The
// caller owns the returned icon.
wxIcon LoadIconResource(const wxString& name, int pixels = 16);

// The picture of `name` for an image list whose images are `logical` pixels
// on a display that maps one of them to `scale` physical pixels (GTK's
// content scale): drawn at logical * scale pixels and marked with that
// scale, so that it is shown at its logical size without being stretched.
wxBitmap IconBitmapFor(const wxString& name, int logical, double scale);

// Every size of `name`'s picture, for a window's title bar and task switcher,
// which pick the size they show.
wxIconBundle IconBundleResource(const wxString& name);

#endif
