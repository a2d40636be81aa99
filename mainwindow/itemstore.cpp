// MainWindow: the item store.
#include "mainwindow/mainwindow.h"

void MainWindow::ClearContent()
{
    for (ItemsHash::iterator it = m_items.begin(); it != m_items.end(); ++it)
        delete it->second;
    m_items.clear();
    m_nextId = 0;
}
