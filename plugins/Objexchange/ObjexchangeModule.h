// The OBJ exchange plug-in's module handle.
//
// The importer "WaveFront Object..." (`OBJImporter`, `OBJImport.h`): the unit question, then
// `GOBJFile` reads the file, runs "OBJ Import" (`GOBJImportDlg`: which groups, as one object or one
// per group, and how the geometry is kept and turned; a bit mask keeps controls the caller
// disabled) and, once the options are known, cuts polygons by ears or as fans (a polygon whose
// holes bridges of repeated corners join to its rim is cut whole; what ear cutting cannot cut whole
// even so becomes a fan where the ears stop, counted in the import's message, as are the lines and
// points left out; a file without faces, empty, of UTF-16 text or of lines and points only says so
// and offers no dialog); one `Emulated3DSMesh` per file ("b.obj") or per selected group
// ("b.obj.g"), made area-editable, with an `EmulatedMaterial3DS` of one `MatEntry` per material in
// order of use, from the library named last (`GMTLFile`) or a grey default of its name, its
// pictures looked for as the libraries are (as written, beside the OBJ file and beside the library,
// then redirected; "\\" separates folders); the input scale is given back afterwards.
//
// The readers of namespace `OBJExportImport`: `OBJFile` reads a Wavefront OBJ file line by line
// (8,191 characters a read, a longer line read as several; at most 2,048 tokens a line, quoted
// tokens holding blanks, the token after the last one ""; numbers with "." whatever the locale)
// into its vertices (scaled by the input scale), texture vertices, normals, `OBJFace` records and
// the names of groups, materials, maps and libraries (object, material and map names are the rest
// of their line, blanks kept; a library line is several names when each ends in the first one's
// extension, else one name); references are one-based or count back from the last entry read, and a
// bad one asks whether to go on (Yes reads on, No empties the tables).
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hObjexchangeModule;
