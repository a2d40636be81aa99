// GTK: the list, its rows and the link are drawn by the toolkit, and their
// widgets' accessible objects are nameless panels. Here the link is named,
// and the window that draws the list's rows is a table to ATK (and so to
// AT-SPI and Orca): its rows are its children, each named by its name and
// size and described by its kind and size class, each holding a cell per
// column with that column's text; the columns have headers. Rows and cells
// are made when a screen reader asks for them, and only a few are kept, so
// that a folder of a million rows costs nothing more. The current row is
// the selected and focused one, and its change is told as a reader expects.
#include "mainwindow/listctrl/listaccessibility.h"

#include "mainwindow/listctrl/inventorylistctrl.h"

#include <wx/listctrl.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <gtk/gtk-a11y.h>

#include <map>
#include <string>

namespace
{

AtkObject* AccessibleOf(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetConnectWidget() : nullptr;
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

const int kColumns = 2;
// Rows kept made at most: more are made again when asked for.
const std::size_t kRowsKept = 256;

} // namespace

// ---- The GObject types -------------------------------------------------

struct VorlundTable;

// What the table knows of the list. Each folder shown is a table of its
// own, so that a reader, finding a new table around the focused row, says
// which folder it is (by the table's name); the table of the folder left is
// retired: its list is null, and it has no rows. The list may also
// be gone (the window being destroyed) once the widget is: every use asks
// for the widget first.
struct TableModel
{
    InventoryListCtrl* list = nullptr;
    long announced = -1;             // the current row last told
    bool focusTold = false;          // and whether as the focused object
    std::map<long, AtkObject*> rows; // made, of this table's rows
    AtkObject* headers[kColumns] = {};
    // The table retired for this one, kept as long as this one is: a
    // reader still asks for the parent of the row it left.
    AtkObject* previous = nullptr;
};

struct VorlundTable
{
    GtkWidgetAccessible parent;
    TableModel* model;
};
struct VorlundTableClass
{
    GtkWidgetAccessibleClass parent_class;
};

struct VorlundRow
{
    AtkObject parent;
    VorlundTable* table; // weak: null once the table is gone
    long index;
    gchar* texts[kColumns];
};
struct VorlundRowClass
{
    AtkObjectClass parent_class;
};

struct VorlundCell
{
    AtkObject parent;
    VorlundRow* row; // held
    int column;
};
struct VorlundCellClass
{
    AtkObjectClass parent_class;
};

static void vorlund_table_table_init(AtkTableIface* iface);
static void vorlund_table_selection_init(AtkSelectionIface* iface);
static void vorlund_cell_table_cell_init(AtkTableCellIface* iface);

G_DEFINE_TYPE_WITH_CODE(VorlundTable, vorlund_table, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, vorlund_table_table_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION,
                                                  vorlund_table_selection_init))
G_DEFINE_TYPE(VorlundRow, vorlund_row, ATK_TYPE_OBJECT)
G_DEFINE_TYPE_WITH_CODE(VorlundCell, vorlund_cell, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE_CELL,
                                              vorlund_cell_table_cell_init))

namespace
{

VorlundTable* TableOf(AtkObject* object)
{
    return reinterpret_cast<VorlundTable*>(object);
}

// The list behind `table`, or null when its widget is gone.
InventoryListCtrl* ListOf(VorlundTable* table)
{
    if (!table || !gtk_accessible_get_widget(GTK_ACCESSIBLE(table)))
        return nullptr;
    return table->model->list;
}

long RowCount(VorlundTable* table)
{
    InventoryListCtrl* list = ListOf(table);
    return list ? list->RowCount() : 0;
}

bool ListHasFocus(VorlundTable* table)
{
    InventoryListCtrl* list = ListOf(table);
    return list && list->HasKeyFocus();
}

long CurrentRow(VorlundTable* table)
{
    InventoryListCtrl* list = ListOf(table);
    return list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) : -1;
}

// Gives the row object `object` of `row` the row's texts as the model
// makes them now: its cells' texts, its spoken name ("Photos, 2.00 GB")
// and description ("folder, Folder 1GB - 10GB"; where ".." leads).
void Retell(VorlundRow* object, const TableModel& model, long row)
{
    const RowView view = model.list->View(row);
    const std::string* texts[kColumns] = {&view.name, &view.size};
    for (int column = 0; column < kColumns; ++column)
    {
        g_free(object->texts[column]);
        object->texts[column] = g_strdup(texts[column]->c_str());
    }
    atk_object_set_name(ATK_OBJECT(object), view.Spoken().c_str());
    atk_object_set_description(ATK_OBJECT(object), view.Description().c_str());
}

// The object of row `index` of the current rows, made if need be; a
// borrowed reference (the table keeps it).
AtkObject* RowObject(VorlundTable* table, long index)
{
    InventoryListCtrl* list = ListOf(table);
    if (!list || index < 0 || index >= list->RowCount())
        return nullptr;
    TableModel& model = *table->model;
    const auto known = model.rows.find(index);
    if (known != model.rows.end())
        return known->second;
    if (model.rows.size() >= kRowsKept)
    {
        // Made again when asked for: keep the current one only.
        for (auto i = model.rows.begin(); i != model.rows.end();)
        {
            if (i->first == model.announced)
            {
                ++i;
                continue;
            }
            g_object_unref(i->second);
            i = model.rows.erase(i);
        }
    }
    VorlundRow* row = static_cast<VorlundRow*>(g_object_new(vorlund_row_get_type(), nullptr));
    row->table = table;
    g_object_add_weak_pointer(G_OBJECT(table), reinterpret_cast<gpointer*>(&row->table));
    row->index = index;
    AtkObject* object = ATK_OBJECT(row);
    atk_object_set_role(object, ATK_ROLE_TABLE_ROW);
    Retell(row, model, index);
    model.rows[index] = object;
    return object;
}

bool Current(VorlundRow* row)
{
    return ListOf(row->table) && row->index == CurrentRow(row->table);
}

// A new reference to the cell of `row` in `column`.
AtkObject* CellObject(VorlundRow* row, int column)
{
    if (!row || column < 0 || column >= kColumns)
        return nullptr;
    VorlundCell* cell = static_cast<VorlundCell*>(g_object_new(vorlund_cell_get_type(), nullptr));
    cell->row = static_cast<VorlundRow*>(g_object_ref(row));
    cell->column = column;
    AtkObject* object = ATK_OBJECT(cell);
    atk_object_set_role(object, ATK_ROLE_TABLE_CELL);
    atk_object_set_name(object, row->texts[column]);
    return object;
}

AtkStateSet* BasicStates()
{
    AtkStateSet* states = atk_state_set_new();
    for (AtkStateType state : {ATK_STATE_VISIBLE, ATK_STATE_SHOWING, ATK_STATE_ENABLED,
                               ATK_STATE_SENSITIVE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(states, state);
    return states;
}

} // namespace

// -- the table

static void vorlund_table_finalize(GObject* object)
{
    VorlundTable* table = TableOf(ATK_OBJECT(object));
    for (auto& row : table->model->rows)
        g_object_unref(row.second);
    for (AtkObject* header : table->model->headers)
        if (header)
            g_object_unref(header);
    if (table->model->previous)
        g_object_unref(table->model->previous);
    delete table->model;
    G_OBJECT_CLASS(vorlund_table_parent_class)->finalize(object);
}

static gint vorlund_table_get_n_children(AtkObject* object)
{
    return static_cast<gint>(RowCount(TableOf(object)));
}

static AtkObject* vorlund_table_ref_child(AtkObject* object, gint i)
{
    AtkObject* row = RowObject(TableOf(object), i);
    return row ? ATK_OBJECT(g_object_ref(row)) : nullptr;
}

static AtkStateSet* vorlund_table_ref_state_set(AtkObject* object)
{
    AtkStateSet* states = ATK_OBJECT_CLASS(vorlund_table_parent_class)->ref_state_set(object);
    // A reader asks for the rows it needs, not for every one of them.
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

static void vorlund_table_class_init(VorlundTableClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = vorlund_table_finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = vorlund_table_get_n_children;
    atk->ref_child = vorlund_table_ref_child;
    atk->ref_state_set = vorlund_table_ref_state_set;
}

static void vorlund_table_init(VorlundTable* table)
{
    table->model = new TableModel;
}

static AtkObject* vorlund_table_ref_at(AtkTable* object, gint row, gint column)
{
    VorlundRow* found = reinterpret_cast<VorlundRow*>(RowObject(TableOf(ATK_OBJECT(object)), row));
    return CellObject(found, column);
}

static gint vorlund_table_get_n_rows(AtkTable* object)
{
    return static_cast<gint>(RowCount(TableOf(ATK_OBJECT(object))));
}

static gint vorlund_table_get_n_columns(AtkTable*)
{
    return kColumns;
}

// The header of `column`, named as the list's own column is.
static AtkObject* vorlund_table_get_column_header(AtkTable* object, gint column)
{
    if (column < 0 || column >= kColumns)
        return nullptr;
    VorlundTable* table = TableOf(ATK_OBJECT(object));
    InventoryListCtrl* list = ListOf(table);
    AtkObject*& header = table->model->headers[column];
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    if (!header && list && list->GetColumn(column, item))
    {
        header = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
        atk_object_set_role(header, ATK_ROLE_COLUMN_HEADER);
        atk_object_set_name(header, item.GetText().utf8_str());
    }
    return header;
}

static const gchar* vorlund_table_get_column_description(AtkTable* object, gint column)
{
    AtkObject* header = vorlund_table_get_column_header(object, column);
    return header ? atk_object_get_name(header) : nullptr;
}

static gboolean vorlund_table_is_row_selected(AtkTable* object, gint row)
{
    return row >= 0 && row == CurrentRow(TableOf(ATK_OBJECT(object)));
}

static gboolean vorlund_table_is_selected(AtkTable* object, gint row, gint)
{
    return vorlund_table_is_row_selected(object, row);
}

static gint vorlund_table_get_selected_rows(AtkTable* object, gint** selected)
{
    const long row = CurrentRow(TableOf(ATK_OBJECT(object)));
    if (row < 0)
        return 0;
    if (selected)
    {
        *selected = g_new(gint, 1);
        **selected = static_cast<gint>(row);
    }
    return 1;
}

static void vorlund_table_table_init(AtkTableIface* iface)
{
    iface->ref_at = vorlund_table_ref_at;
    iface->get_n_rows = vorlund_table_get_n_rows;
    iface->get_n_columns = vorlund_table_get_n_columns;
    iface->get_column_header = vorlund_table_get_column_header;
    iface->get_column_description = vorlund_table_get_column_description;
    iface->is_row_selected = vorlund_table_is_row_selected;
    iface->is_selected = vorlund_table_is_selected;
    iface->get_selected_rows = vorlund_table_get_selected_rows;
}

static AtkObject* vorlund_table_ref_selection(AtkSelection* object, gint i)
{
    VorlundTable* table = TableOf(ATK_OBJECT(object));
    AtkObject* row = i == 0 ? RowObject(table, CurrentRow(table)) : nullptr;
    return row ? ATK_OBJECT(g_object_ref(row)) : nullptr;
}

static gint vorlund_table_get_selection_count(AtkSelection* object)
{
    return CurrentRow(TableOf(ATK_OBJECT(object))) >= 0 ? 1 : 0;
}

static gboolean vorlund_table_is_child_selected(AtkSelection* object, gint i)
{
    return i >= 0 && i == CurrentRow(TableOf(ATK_OBJECT(object)));
}

static void vorlund_table_selection_init(AtkSelectionIface* iface)
{
    iface->ref_selection = vorlund_table_ref_selection;
    iface->get_selection_count = vorlund_table_get_selection_count;
    iface->is_child_selected = vorlund_table_is_child_selected;
}

// -- a row

static void vorlund_row_finalize(GObject* object)
{
    VorlundRow* row = reinterpret_cast<VorlundRow*>(object);
    if (row->table)
        g_object_remove_weak_pointer(G_OBJECT(row->table), reinterpret_cast<gpointer*>(&row->table));
    for (gchar* text : row->texts)
        g_free(text);
    G_OBJECT_CLASS(vorlund_row_parent_class)->finalize(object);
}

static AtkObject* vorlund_row_get_parent(AtkObject* object)
{
    VorlundRow* row = reinterpret_cast<VorlundRow*>(object);
    return row->table ? ATK_OBJECT(row->table) : nullptr;
}

static gint vorlund_row_get_index_in_parent(AtkObject* object)
{
    return static_cast<gint>(reinterpret_cast<VorlundRow*>(object)->index);
}

static gint vorlund_row_get_n_children(AtkObject*)
{
    return kColumns;
}

static AtkObject* vorlund_row_ref_child(AtkObject* object, gint i)
{
    return CellObject(reinterpret_cast<VorlundRow*>(object), i);
}

static AtkStateSet* vorlund_row_ref_state_set(AtkObject* object)
{
    VorlundRow* row = reinterpret_cast<VorlundRow*>(object);
    AtkStateSet* states = BasicStates();
    if (!ListOf(row->table))
    {
        // Another folder is shown. Not defunct: a reader that finds the
        // row it left defunct no longer finds what the two rows share,
        // and says the whole window again.
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (Current(row))
    {
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
        if (ListHasFocus(row->table))
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

static void vorlund_row_class_init(VorlundRowClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = vorlund_row_finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_parent = vorlund_row_get_parent;
    atk->get_index_in_parent = vorlund_row_get_index_in_parent;
    atk->get_n_children = vorlund_row_get_n_children;
    atk->ref_child = vorlund_row_ref_child;
    atk->ref_state_set = vorlund_row_ref_state_set;
}

static void vorlund_row_init(VorlundRow* row)
{
    row->table = nullptr;
    row->index = -1;
    for (gchar*& text : row->texts)
        text = nullptr;
}

// -- a cell

static void vorlund_cell_finalize(GObject* object)
{
    g_object_unref(reinterpret_cast<VorlundCell*>(object)->row);
    G_OBJECT_CLASS(vorlund_cell_parent_class)->finalize(object);
}

static AtkObject* vorlund_cell_get_parent(AtkObject* object)
{
    return ATK_OBJECT(reinterpret_cast<VorlundCell*>(object)->row);
}

static gint vorlund_cell_get_index_in_parent(AtkObject* object)
{
    return reinterpret_cast<VorlundCell*>(object)->column;
}

static AtkStateSet* vorlund_cell_ref_state_set(AtkObject*)
{
    return BasicStates();
}

static void vorlund_cell_class_init(VorlundCellClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = vorlund_cell_finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_parent = vorlund_cell_get_parent;
    atk->get_index_in_parent = vorlund_cell_get_index_in_parent;
    atk->ref_state_set = vorlund_cell_ref_state_set;
}

static void vorlund_cell_init(VorlundCell* cell)
{
    cell->row = nullptr;
    cell->column = 0;
}

static gboolean vorlund_cell_get_position(AtkTableCell* object, gint* row, gint* column)
{
    VorlundCell* cell = reinterpret_cast<VorlundCell*>(object);
    *row = static_cast<gint>(cell->row->index);
    *column = cell->column;
    return TRUE;
}

static gint vorlund_cell_get_span(AtkTableCell*)
{
    return 1;
}

static gboolean vorlund_cell_get_row_column_span(AtkTableCell* object, gint* row, gint* column,
                                                 gint* rowSpan, gint* columnSpan)
{
    *rowSpan = *columnSpan = 1;
    return vorlund_cell_get_position(object, row, column);
}

static AtkObject* vorlund_cell_get_table(AtkTableCell* object)
{
    VorlundTable* table = reinterpret_cast<VorlundCell*>(object)->row->table;
    return table ? ATK_OBJECT(g_object_ref(table)) : nullptr;
}

static GPtrArray* vorlund_cell_get_column_header_cells(AtkTableCell* object)
{
    VorlundCell* cell = reinterpret_cast<VorlundCell*>(object);
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    if (VorlundTable* table = cell->row->table)
        if (AtkObject* header = vorlund_table_get_column_header(ATK_TABLE(table), cell->column))
            g_ptr_array_add(headers, g_object_ref(header));
    return headers;
}

static void vorlund_cell_table_cell_init(AtkTableCellIface* iface)
{
    iface->get_position = vorlund_cell_get_position;
    iface->get_column_span = vorlund_cell_get_span;
    iface->get_row_span = vorlund_cell_get_span;
    iface->get_row_column_span = vorlund_cell_get_row_column_span;
    iface->get_table = vorlund_cell_get_table;
    iface->get_column_header_cells = vorlund_cell_get_column_header_cells;
}

// ---- Attaching the table to the list's rows ---------------------------

namespace
{

const char kTableKey[] = "vorlund-table";

// The class's own way to the accessible object of its widgets, for every
// widget but the rows of a list.
AtkObject* (*g_classAccessible)(GtkWidget*) = nullptr;

AtkObject* AccessibleOrTable(GtkWidget* widget)
{
    if (gpointer table = g_object_get_data(G_OBJECT(widget), kTableKey))
        return ATK_OBJECT(table);
    return g_classAccessible(widget);
}

GtkWidget* RowsWidget(InventoryListCtrl* list)
{
    wxWindow* rows = list ? list->RowsWindow() : nullptr;
    return rows ? rows->GetConnectWidget() : nullptr;
}

VorlundTable* TableOfList(InventoryListCtrl* list)
{
    GtkWidget* widget = RowsWidget(list);
    return widget ? static_cast<VorlundTable*>(g_object_get_data(G_OBJECT(widget), kTableKey))
                  : nullptr;
}

// A table of the list's rows, named `name`, as the accessible object of
// the widget that draws them.
AtkObject* NewTable(GtkWidget* widget, InventoryListCtrl* list, const char* name)
{
    AtkObject* table = ATK_OBJECT(g_object_new(vorlund_table_get_type(), "widget", widget, nullptr));
    atk_object_initialize(table, widget);
    atk_object_set_role(table, ATK_ROLE_TABLE);
    atk_object_set_name(table, name);
    TableOf(table)->model->list = list;
    g_object_set_data_full(G_OBJECT(widget), kTableKey, table, g_object_unref);
    return table;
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

void NameStatusBar(wxWindow* label)
{
    if (AtkObject* object = AccessibleOf(label))
        atk_object_set_role(object, ATK_ROLE_STATUSBAR);
}

void ExposeAsTable(InventoryListCtrl* list)
{
    wxWindow* rows = list->RowsWindow();
    GtkWidget* widget = rows ? rows->GetConnectWidget() : nullptr;
    if (!widget)
        return;
    GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(widget);
    if (klass->get_accessible != AccessibleOrTable)
    {
        g_classAccessible = klass->get_accessible;
        klass->get_accessible = AccessibleOrTable;
    }
    NewTable(widget, list, "Inventory");
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [list](wxListEvent& event) {
        AnnounceCurrentRow(list);
        event.Skip();
    });
}

void ForgetRows(InventoryListCtrl* list)
{
    VorlundTable* old = TableOfList(list);
    if (!old)
        return;
    // The table of the folder left is retired, and a new one, named as the
    // list is until its folder is named, takes its place. The retired one
    // keeps the rows made of it, defunct, until the next folder: a reader
    // asks the row it left for its table.
    AtkObject* retired = ATK_OBJECT(g_object_ref(old));
    TableModel& model = *old->model;
    if (model.previous)
        g_object_unref(model.previous);
    model.previous = nullptr;
    model.list = nullptr;
    AtkObject* table = NewTable(RowsWidget(list), list, "Inventory");
    TableOf(table)->model->previous = retired;
    if (AtkObject* parent = atk_object_get_parent(table))
    {
        const gint index = atk_object_get_index_in_parent(table);
        g_signal_emit_by_name(parent, "children-changed::remove", index, retired);
        g_signal_emit_by_name(parent, "children-changed::add", index, table);
    }
}

void NameLevel(InventoryListCtrl* list, const std::string& level)
{
    if (VorlundTable* table = TableOfList(list))
        atk_object_set_name(ATK_OBJECT(table), level.c_str());
}

void AnnounceCurrentRow(InventoryListCtrl* list)
{
    VorlundTable* table = TableOfList(list);
    if (!table)
        return;
    TableModel& model = *table->model;
    const long row = CurrentRow(table);
    if (row >= 0 && row == model.announced && model.focusTold && model.rows.count(row))
        return; // told already, as the focus: nothing is said twice
    if (model.announced >= 0 && model.announced != row)
    {
        const auto left = model.rows.find(model.announced);
        if (left != model.rows.end())
        {
            atk_object_notify_state_change(left->second, ATK_STATE_FOCUSED, FALSE);
            atk_object_notify_state_change(left->second, ATK_STATE_SELECTED, FALSE);
        }
    }
    model.announced = row;
    AtkObject* current = RowObject(table, row);
    if (!current)
        return;
    // The row is selected; where the list has the focus, it is the focused
    // object, which a reader speaks: by its name and description.
    atk_object_notify_state_change(current, ATK_STATE_SELECTED, TRUE);
    g_signal_emit_by_name(table, "selection-changed");
    model.focusTold = list->HasKeyFocus();
    if (model.focusTold)
    {
        g_signal_emit_by_name(table, "active-descendant-changed", current);
        atk_object_notify_state_change(current, ATK_STATE_FOCUSED, TRUE);
    }
}

void RowChanged(InventoryListCtrl* list, long row)
{
    VorlundTable* table = TableOfList(list);
    if (!table || !ListOf(table))
        return;
    const auto made = table->model->rows.find(row);
    if (made != table->model->rows.end())
        Retell(reinterpret_cast<VorlundRow*>(made->second), *table->model, row);
}
