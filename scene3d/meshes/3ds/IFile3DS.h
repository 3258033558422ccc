// IFile3DS: the reader of files in the 3DS chunk format. Of the 3-D editor
// section it makes one 3DS-style mesh per triangle-mesh object (each with
// its own 3DS material holding clones of the materials its faces use), the
// file's materials, its lights as uniform lights, its cameras as records,
// and the ambient colour; nothing after that section is read.
//
// Files are untrusted: every chunk is bounded by its parent, counts and
// indices are checked before use, and a file is read as far as it is valid.
// One reader reads one file at a time, on one thread.
//
// `IFile3DS` reads the 3-D editor section of a 3DS file from memory: meshes (each with its own
// material holding a clone per material group), the materials with their maps and masks, omni and
// spot lights as `UniformLightSource3D`, `Camera3DS` records and the ambient colour. Every chunk is
// bounded by its parent (a length below a header's or past the parent ends it), counts, indices and
// numbers are checked (not finite ends the chunk; a face naming a missing vertex ends the faces), a
// file is read as far as it is valid, and the import scale holds for the parse only; the fuzz
// target `fuzz_3ds` reads files seeded by the tests' chunk writer (`meshes/3ds/tests/Chunks3DS.h`);
// `fuzz_3ds_exchange` reads the same seeds and `fuzz_3ds`'s corpus with the 3DS exchange plug-in's
// reader and writes them again.
#pragma once

#include "image/Colors.h"
#include "scene3d/module/Forward.h"
#include "scene3d/projection/Camera3DS.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ipstream;

class IFile3DS
{
public:
    /// The ambient colour of a file without an ambient-light chunk.
    static constexpr GFColor NoAmbient{-1, -1, -1};

    IFile3DS();
    /// Reads the file; a file that cannot be opened leaves the reader empty.
    explicit IFile3DS(const char* path);
    IFile3DS(const IFile3DS&) = delete;
    IFile3DS& operator=(const IFile3DS&) = delete;
    /// Destroys what the lists still hold.
    ~IFile3DS();

    /// Reads the rest of the stream as a 3DS file. Lengths read are scaled
    /// by the import scale during the parse only.
    void parse(ipstream& is);
    void parse(const void* data, size_t size);

    int mesh_object_count() const { return int(m_meshes.size()); }
    int material_count() const { return int(m_materials.size()); }
    int light_source_count() const { return int(m_lights.size()); }
    int camera_count() const { return int(m_cameras.size()); }
    /// Item i, null out of range; with take it leaves the list and belongs
    /// to the caller.
    Emulated3DSMesh* mesh_object(int i, bool take = false);
    MatEntry* material(int i, bool take = false);
    G3D_Object* light_source(int i, bool take = false);
    const Camera3DS* camera(int i) const;
    /// The first material of the name; -1 when none.
    int material_index(const char* name) const;
    const GFColor& ambient() const { return m_ambient; }

private:
    class Parser;
    void clear();

    std::vector<Emulated3DSMesh*> m_meshes;
    std::vector<MatEntry*> m_materials;
    std::vector<G3D_Object*> m_lights;
    std::vector<Camera3DS> m_cameras;
    GFColor m_ambient = NoAmbient;
};
