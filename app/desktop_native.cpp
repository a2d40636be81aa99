#include "app/desktop.h"

void KeepNoRecentFiles()
{
    // The native folder dialogs keep no list of the toolkit's to turn off.
}
