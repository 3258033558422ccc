// The handlers whose pages are table pages: one template that keeps the
// shader handlers' contract (ShaderHandlers.h) over the bindings of a
// table, for objects of one class.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/ShaderHandlers.h"

/// A handler on `Base` (a shader or filter handler base) of objects of
/// class T: it keeps an object only when it is a T, and moves values
/// between its table page and the object through the bindings.
template <class Base, class T> class TableObjectHandler : public Base, public PageTableBinder
{
public:
    PEPage* get_editor(CWnd* parent) override { return this->make_table_page(parent); }
    int get_data(PEPage& page) override { return this->table_get_data(edited(), page); }
    void set_data(PEPage& page) override { this->table_set_data(edited(), page); }
    void map_controls_to_tracks(PEPage& page) override { this->table_map_controls(edited(), page); }
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override
    {
        this->table_map_curves(edited(), tracks);
    }
    /// Anything but a T leaves the handler without object.
    void set_object(GObject* object) override
    {
        GEditorHandler::set_object(g_cast<T>(object) ? object : nullptr);
    }

    /// The object as a T; the bindings' objects are always one.
    static T& Edited(GObject& object) { return *g_cast<T>(&object); }

protected:
    /// The object as a T, else null.
    T* edited_object() const { return g_cast<T>(this->get_object()); }
    /// The object when it is a T, else null.
    GObject* edited() const { return edited_object() ? this->get_object() : nullptr; }
};
