// MainWindow: the item store.
#include "mainwindow/mainwindow.h"

void MainWindow::ClearContent()
{
    // Identifiers are dense from 0, so the range finds every item without
    // iterating the map; a null entry (a lookup of a missing id) is skipped.
    for (long id = 0; id < m_nextId; ++id)
    {
        Item* item = m_items[id];
        delete item;
    }
    m_items.clear();
    m_nextId = 0;
}
