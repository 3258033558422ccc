// MaterialsTable: the owning, ordered list of shaders that serve as named
// materials, each found by its label, streamed as a collection of shaders.
// A whole table goes to and comes from a material file (a resource file of
// "Shader" objects stored under their labels): loading replaces the
// materials of the labels found, replaces them all, or adds to them.
//
// `MaterialsTable` finds a material by its label (the first of equal labels) and keeps whole tables
// in material files ("*.shd", resource files of "Shader" objects under their labels): saving asks
// before replacing a file and writes a new file beside it that replaces the old one only when
// complete; loading replaces the materials of the labels found (listing the others), fills an empty
// table, or replaces them all after asking when the file holds fewer; `saveAsArray`/`loadAsArray`
// carry a table as a counted array.
#pragma once

#include "base/GCollection.h"
#include "scene3d/shaders/Shader.h"

class GFile;
class ResourceFile;

class MaterialsTable : public TGCollection<Shader>
{
public:
    /// The type of the objects of a material file.
    static constexpr const char* MaterialType = "Shader";

    MaterialsTable();
    /// The n shaders in order (taken over).
    MaterialsTable(int n, Shader** shaders);
    ~MaterialsTable() override;
    MaterialsTable(const MaterialsTable&) = delete;
    MaterialsTable& operator=(const MaterialsTable&) = delete;

    /// Appends the shader; its position.
    virtual long insert(Shader* shader) { return TGCollection<Shader>::insert(shader); }

    /// The first shader of exactly that label, or null.
    Shader* get_by_label(const GString& label) const;
    /// Its position, or -1.
    long find_by_label(const GString& label) const;

    /// An entry of another class than a shader is refused with the stream
    /// exception (rather than read as an empty place).
    void* read_item(ipstream& is) override;

    /// A count, then the shaders as streamable pointers.
    void saveAsArray(opstream& os);
    /// Appends the shaders of such an array.
    void loadAsArray(ipstream& is);

    /// Asks for a material file ("*.shd") and writes the table to it.
    virtual void save();
    /// Asks for a material file and takes its materials: replacing those
    /// of the same label, or into an empty table, all of them. `must_exist`
    /// opens the file for reading and writing and calls a file that cannot
    /// be used invalid; else a missing one is taken as new.
    virtual void load(bool must_exist);
    /// The work of save on a chosen file: after asking to overwrite an
    /// existing one, the materials go to a new file beside it, which then
    /// replaces it, so a failed write leaves the old file. False when it
    /// was refused or failed.
    bool save_to(const GFile& file);
    /// The work of load on a chosen file.
    void load_from(const GFile& file, bool must_exist);
    virtual void load_and_replace_same_name(ResourceFile& file);
    virtual void load_and_replace_all(ResourceFile& file);
    /// Appends every shader of the file; objects of other classes are left
    /// out.
    virtual void load_and_add_to_list(ResourceFile& file);

    /// Tables alive.
    static long instances;

    G_DECLARE_META()
};
