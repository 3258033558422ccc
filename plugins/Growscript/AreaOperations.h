// The operations of the script commands on areas and their contents.
#pragma once

#include "base/GString.h"

class Area;
class Contents;

long area_contents_count(Area* area);
/// The contents at the index, or null outside the list.
Contents* area_contents_at(Area* area, long index);
/// The area takes the contents over.
void add_area_contents(Area* area, Contents* contents);
GString area_name(Area* area);
void set_area_name(Area* area, const GString& name);
/// Hides the area (on false) or shows it.
void show_area(Area* area, bool on);
/// The collection that holds the area removes and frees it.
void delete_area(Area* area);
/// The areas of the scene that hold the contents remove it; contents that
/// no area holds then are deleted.
void delete_contents(Contents* contents);
