// GTK: the list, its rows and the link are drawn by the toolkit, and their
// widgets' accessible objects are nameless panels. Their names, roles and
// descriptions are set here through ATK, which the GTK bridge hands to
// AT-SPI; the current row is announced as the focused object's new name.
#include "mainwindow/listaccessibility.h"

#include "core/sizeclass.h"
#include "mainwindow/inventorylistctrl.h"

#include <wx/listctrl.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace
{

AtkObject* AccessibleOf(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetConnectWidget() : nullptr;
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

// The legend's name of a row's colour: its size class.
wxString ClassOf(const wxColour& colour)
{
    for (const vorlund::LegendLine& line : vorlund::Legend())
        if (colour == wxColour(line.colour.red, line.colour.green, line.colour.blue))
            return wxString::FromUTF8(line.label);
    return wxString();
}

} // namespace

void NameFieldByLabel(wxWindow* field, wxWindow* label)
{
    AtkObject* fieldObject = AccessibleOf(field);
    AtkObject* labelObject = AccessibleOf(label);
    if (!fieldObject || !labelObject)
        return;
    atk_object_set_name(fieldObject, label->GetLabel().utf8_str());
    atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
    atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
}

void NameLink(wxWindow* link, const wxString& text)
{
    if (AtkObject* object = AccessibleOf(link))
    {
        atk_object_set_role(object, ATK_ROLE_LINK);
        atk_object_set_name(object, text.utf8_str());
    }
}

void AnnounceCurrentRow(InventoryListCtrl* list)
{
    AtkObject* object = AccessibleOf(list->RowsWindow());
    if (!object)
        return;
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    wxString name, description;
    if (row >= 0 && row < list->RowCount())
    {
        name = list->RowName(row) + wxT(", ") + list->RowSize(row);
        description = (list->RowImage(row) == 0 ? wxT("folder") : wxT("file"));
        const wxString sizeClass = ClassOf(list->RowColour(row));
        if (!sizeClass.empty())
            description += wxT(", ") + sizeClass;
    }
    atk_object_set_role(object, ATK_ROLE_LIST_ITEM);
    atk_object_set_name(object, name.utf8_str());
    atk_object_set_description(object, description.utf8_str());
    // A screen reader speaks the object that gains the focus: the rows keep
    // it, so it is told again with the row's name.
    if (list->RowsWindow()->HasFocus())
        atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
}

void FollowCurrentRow(InventoryListCtrl* list)
{
    if (AtkObject* outer = AccessibleOf(list))
        atk_object_set_name(outer, "Inventory");
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [list](wxListEvent& event) {
        AnnounceCurrentRow(list);
        event.Skip();
    });
}
