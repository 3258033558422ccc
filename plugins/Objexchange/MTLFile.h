// The MTL reader: the material libraries an OBJ file names, read into a
// collection of materials in the order of their "newmtl" statements, each
// with its colours, dissolves, exponents and seven texture maps with their
// options. Only reading is done: save answers false.
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "image/Colors.h"

namespace OBJExportImport
{
/// One texture-map statement of a material.
struct OBJTexture
{
    GString file;
    float bump_multiplier = 0.5f;
    bool clamp = false;
    double offset[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
};

/// One "newmtl" block.
class OBJMaterial
{
public:
    /// The maps, in the order of their statements.
    enum Map
    {
        MapKa,
        MapKd,
        MapKs,
        MapNs,
        MapD,
        Decal,
        Bump,
        MapCount
    };

    explicit OBJMaterial(const GString& name) : name(name) {}
    OBJMaterial(const OBJMaterial&) = default;
    OBJMaterial& operator=(const OBJMaterial&) = default;

    GString name;
    GFColor Ka{0.2f, 0.2f, 0.2f};
    GFColor Kd{0.8f, 0.8f, 0.8f};
    GFColor Ks{0, 0, 0};
    GFColor Tf{0, 0, 0};
    long illum = 2;
    float d = 1.0f;
    float halo = 1.0f;
    float Ns = 60.0f;
    float sharpness = 60.0f;
    float Ni = 1.0f;
    OBJTexture maps[MapCount];
};

class MTLFile : public TGCollection<OBJMaterial>
{
public:
    MTLFile();
    ~MTLFile() override;

    /// Reads the library, appending to the materials; false only when the
    /// file cannot be opened.
    virtual bool parse(const char* path);
    /// Nothing is written: false.
    virtual bool save(const char* path);

    /// A material of the name with the defaults, appended; the current
    /// material stays. Its index.
    int add_mtl(const GString& name);
    /// The index of the first material of the name, or -1.
    int search_mtl(const GString& name) const;
    /// The first material of the name, or null.
    OBJMaterial* get_mtl(const GString& name) const;
    long line_number() const { return m_line; }

protected:
    /// As add_mtl, and the material becomes the current one.
    int new_mtl(const GString& name);
    /// Every new material passes here before it is stored; nothing here.
    virtual void new_mtl(OBJMaterial& material);

private:
    /// One statement of `count` tokens.
    void parse_statement(char** tokens, int count);
    /// A map statement's options and file name, into the map.
    void parse_map(char** tokens, int count, OBJTexture& map) const;

    long m_line = 0;
    OBJMaterial* m_current = nullptr;
};
} // namespace OBJExportImport
