// Representation pictures: one small picture per live object (a material's
// sample, a texture, a rendered sample of a population) that pages show,
// copies of objects take over and library entries get as their icons. The
// table follows its objects by weak pointers and forgets those that are
// gone; objects are identified by address.
#pragma once

class GObject;
class PixelMap;

/// The object's picture becomes `picture` (taken; null removes it).
void set_object_representation(const GObject* object, PixelMap* picture);
/// The object's picture (kept by the table), or null.
PixelMap* get_object_representation(const GObject* object);
/// The target gets a copy of the source's picture, or none.
void copy_object_representation(const GObject* source, const GObject* target);
/// The source's picture goes to the target.
void move_object_representation(const GObject* source, const GObject* target);
/// The finished rendering of the preview window becomes the object's
/// picture when the object was the last one previewed and the preview
/// rendered with the software renderer, completely; returns the new picture
/// (kept by the table) or null.
PixelMap* grab_preview_representation(const GObject* object);
/// The number of entries, dead ones included (garbage is collected by
/// lookups).
long object_representation_entries();
