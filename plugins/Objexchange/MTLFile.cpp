/*
 * Turns the text of a material library into a list of materials. parse reads the file line by
 * line, has OBJFile split each line into tokens, and hands lines that are neither empty nor
 * comments to parse_statement. There "newmtl" appends a material and makes it current, and the
 * statements after it fill that material in, those for texture maps through parse_map. The current
 * material is thus the state that ties one line to the next, and add_mtl takes care to leave it as
 * it was.
 */
#include "plugins/Objexchange/MTLFile.h"

#include "plugins/Objexchange/OBJFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace OBJExportImport
{
namespace
{
/// Materials are collected in steps of this many.
constexpr long kMaterialStep = 16;

float Number(char* const* tokens, int count, int i)
{
    // Text that does not begin with a number gives 0.
    return float(std::strtod(OBJFile::token(tokens, count, i), nullptr));
}

/// An optional leading "-" followed only by digits and ".".
bool IsNumber(const char* token)
{
    // "-1.5" and ".5" pass, while "1e3" and "wood.tif" do not. This is how parse_map finds where
    // an option's values end and the file name begins.
    if (*token == '-')
        ++token;
    if (!*token)
        return false;
    for (; *token; ++token)
        if (!(*token >= '0' && *token <= '9') && *token != '.')
            return false;
    return true;
}

/// The map a statement's keyword names, or -1.
int MapOf(const char* keyword)
{
    // The position in this array is returned as the map's number, so the order has to match
    // OBJMaterial::Map from MapKa to Decal. "map_Ks" stands at 2, which is MapKs.
    static const char* const names[] = {"map_Ka", "map_Kd", "map_Ks", "map_Ns", "map_d", "decal"};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (std::strcmp(keyword, names[i]) == 0)
            return i;
    if (std::strcmp(keyword, "bump") == 0 || std::strcmp(keyword, "map_Bump") == 0)
        return OBJMaterial::Bump;
    return -1;
}

/// How many value tokens an option that is not stored takes, or -1 for an
/// option of its own.
int SkippedValues(const char* option)
{
    for (const char* one : {"-blendu", "-blendv", "-boost", "-cc", "-imfchan", "-texres"})
        if (std::strcmp(option, one) == 0)
            return 1;
    return std::strcmp(option, "-mm") == 0 ? 2 : -1;
}
} // namespace

MTLFile::MTLFile() : TGCollection<OBJMaterial>(0, kMaterialStep, true) {}

MTLFile::~MTLFile() = default;

bool MTLFile::save(const char*)
{
    return false;
}

int MTLFile::new_mtl(const GString& name)
{
    auto material = std::make_unique<OBJMaterial>(name);
    // The collection takes over this same object below and not a copy, so the pointer stays good
    // after the release.
    m_current = material.get();
    new_mtl(*material);
    return int(insert(material.release()));
}

void MTLFile::new_mtl(OBJMaterial&) {}

int MTLFile::add_mtl(const GString& name)
{
    // new_mtl moves the current material, so it is put back afterwards. Otherwise statements read
    // later would land in the added one.
    OBJMaterial* current = m_current;
    const int index = new_mtl(name);
    m_current = current;
    return index;
}

int MTLFile::search_mtl(const GString& name) const
{
    // Names are compared with case. new_mtl does not look for an existing name, so of two equal
    // ones the later is reached by index alone.
    for (long i = 0; i < getCount(); ++i)
        if (std::strcmp(at(i)->name.c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

OBJMaterial* MTLFile::get_mtl(const GString& name) const
{
    const int i = search_mtl(name);
    return i < 0 ? nullptr : at(i);
}

void MTLFile::parse_map(char** tokens, int count, OBJTexture& map) const
{
    // For "map_Kd -s 2 2 wood floor.tif" the option at 1 takes the values at 2 and 3, the third
    // scale becomes 1, and i moves to 4. The rest is joined to the file name "wood floor.tif".
    int i = 1;
    while (i < count && tokens[i][0] == '-')
    {
        const char* option = tokens[i];
        const auto is = [option](const char* word) { return std::strcmp(option, word) == 0; };
        if (const int skipped = SkippedValues(option); skipped > 0)
            i += 1 + skipped;
        else if (is("-bm"))
        {
            map.bump_multiplier = Number(tokens, count, i + 1);
            i += 2;
        }
        else if (is("-clamp"))
        {
            map.clamp = std::strcmp(OBJFile::token(tokens, count, i + 1), "on") == 0;
            i += 2;
        }
        else if (is("-o") || is("-s") || is("-t"))
        {
            double values[3];
            // Values left out get the neutral number, 1 for a scale and 0 for an offset. Those of
            // "-t" are read just to step over them.
            const double missing = is("-s") ? 1.0 : 0.0;
            int n = 0;
            for (; n < 3 && IsNumber(OBJFile::token(tokens, count, i + 1 + n)); ++n)
                values[n] = std::strtod(tokens[i + 1 + n], nullptr);
            for (int k = n; k < 3; ++k)
                values[k] = missing;
            if (is("-o"))
                std::copy(values, values + 3, map.offset);
            else if (is("-s"))
                std::copy(values, values + 3, map.scale);
            i += 1 + n;
        }
        else
            ++i;
    }
    if (i < count)
    {
        std::string file = tokens[i];
        for (int k = i + 1; k < count; ++k)
            file += std::string(" ") + tokens[k];
        map.file = file.c_str();
        return;
    }
    // A statement without a file name still gets one, made of the material and the keyword, such
    // as "Unknown_wood_map_Kd.tif". m_current is set here, because parse_statement returns earlier
    // without it.
    char unknown[2 * OBJFile::kLineBuffer];
    std::snprintf(unknown, sizeof unknown, "Unknown_%s_%s.tif", m_current->name.c_str(), tokens[0]);
    map.file = unknown;
}

void MTLFile::parse_statement(char** tokens, int count)
{
    const char* keyword = tokens[0];
    const auto is = [keyword](const char* word) { return std::strcmp(keyword, word) == 0; };
    if (is("newmtl"))
    {
        if (count > 1)
            new_mtl(OBJFile::rest_of_line(tokens, count, 1));
        return;
    }
    // Statements ahead of the first "newmtl" have no material to go to and are passed over.
    if (!m_current)
        return;
    OBJMaterial& m = *m_current;
    if (is("Ka") || is("Kd") || is("Ks") || is("Tf"))
    {
        // A colour is taken from exactly three values; "Kd 0.5" leaves the default in place.
        if (count == 4)
            (is("Ka")   ? m.Ka
             : is("Kd") ? m.Kd
             : is("Ks") ? m.Ks
                        : m.Tf) = GFColor(Number(tokens, count, 1), Number(tokens, count, 2),
                                          Number(tokens, count, 3));
    }
    else if (is("illum"))
        m.illum = std::strtol(OBJFile::token(tokens, count, 1), nullptr, 10);
    else if (is("d"))
    {
        // "d -halo 0.3" sets halo and leaves d alone.
        if (std::strcmp(OBJFile::token(tokens, count, 1), "-halo") == 0)
            m.halo = Number(tokens, count, 2);
        else
            m.d = Number(tokens, count, 1);
    }
    else if (is("Ns"))
        m.Ns = Number(tokens, count, 1);
    else if (is("sharpness"))
        m.sharpness = Number(tokens, count, 1);
    else if (is("Ni"))
        m.Ni = Number(tokens, count, 1);
    else if (const int map = MapOf(keyword); map >= 0)
        parse_map(tokens, count, m.maps[map]);
}

bool MTLFile::parse(const char* path)
{
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return false;
    // strtod follows the locale's decimal mark, so this object has to live until the last line is
    // read.
    ANSIDecimalPoint point;
    auto line = std::make_unique<char[]>(OBJFile::kLineBuffer);
    // One place more than the limit, for the end marker that parse_string writes behind the last
    // token.
    auto tokens = std::make_unique<char*[]>(OBJFile::kMaxTokens + 1);
    while (std::fgets(line.get(), OBJFile::kLineBuffer, file))
    {
        ++m_line;
        const int count = OBJFile::parse_string(line.get(), tokens.get(), OBJFile::kMaxTokens);
        if (count > 0 && tokens[0][0] != '#')
            parse_statement(tokens.get(), count);
    }
    std::fclose(file);
    return true;
}
} // namespace OBJExportImport
