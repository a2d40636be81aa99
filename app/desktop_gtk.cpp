#include "app/desktop.h"

#include <gtk/gtk.h>

void KeepNoRecentFiles()
{
    // GTK's folder chooser adds each folder it opens to
    // ~/.local/share/recently-used.xbel unless this is off; with it off the
    // recent-files manager records nothing.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-recent-files-enabled", FALSE, nullptr);
}
