// GTK: the DC measures through Pango on its cairo context, with the font
// scaled by the screen's font resolution, and rounds the width up to a
// pixel. The same layout here, its width in Pango's units.
#include "mainwindow/listctrl/textwidth.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

double TextWidth(wxDC& dc, const wxString& text)
{
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    cairo_t* cairo = graphics ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    if (!cairo || !dc.GetFont().IsOk())
        return dc.GetTextExtent(text).x;
    GdkScreen* screen = gdk_screen_get_default();
    const double scale = screen ? gdk_screen_get_resolution(screen) / 96.0 : 1.0;
    const wxFont font = scale == 1.0 ? dc.GetFont() : dc.GetFont().Scaled(static_cast<float>(scale));
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    const wxScopedCharBuffer bytes = text.utf8_str();
    pango_layout_set_text(layout, bytes.data(), static_cast<int>(bytes.length()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}
