// Writes a seed corpus for abuffer_unpack_fuzz with the element writer:
// abuffer_unpack_seeds <folder>. One file of element records of every
// stock sample, one of global records of bodies and backgrounds.
#include "render/ABE_Stock.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Grows the buffer by exactly the size the fabric reports for the record, then has the fabric
// write into the new tail. The old size is kept as an offset, not a pointer, because resize may
// move the storage. globID is used for element records only.
void Append(std::vector<char>& out, const ABE& e, bool global, long globID)
{
    const size_t at = out.size();
    out.resize(at + size_t(global ? ABE_Fabric::sizeOfGlobalRecord(e)
                                  : ABE_Fabric::sizeOfElementRecord(e)));
    if (global)
        ABE_Fabric::writeGlobalRecord(e, out.data() + at);
    else
        ABE_Fabric::writeElementRecord(e, globID, out.data() + at);
}

bool Save(const std::string& path, const std::vector<char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing fclose counts as failure too,
    // since buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const GFColor c(0.25f, 0.5f, 0.75f);
    ABS_PWater water(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);

    // Braces make this one byte of value 0, where parentheses would give an empty vector. It is
    // the choice byte ahead of the element records; globals starts with 1.
    std::vector<char> samples{0};
    Append(samples, ABV_C(1.0f, 2.0f, 0.5f, c, 3, 0xFFFF0000u, 0.5f, 1.5f), false, -1);
    // The one sample built on a global body, so it alone gets a globID other than -1.
    Append(samples, ABV_PWater(0.5f, 4.0f, 0.2f, c, &water, ~0u, 1.0f, 0.5f, 4), false, 0);
    Append(samples, ABV_Cover(2, 3, 1.0f, c, 5, ~0u, 1.0f, 2), false, -1);
    Append(samples, ABV_GrassRoots(2, 3, 1.0f, c, 6, 0xFFu, 0.25f, 2), false, -1);
    Append(samples, ABV_M_MAX(3.0f, 0.5f, c), false, -1);
    Append(samples, ABV_M_ADD(3.5f, 0.5f, c), false, -1);
    Append(samples, ABV_adh(4.0f, 0.7f, c, 13022001), false, -1);
    Append(samples, ABV_id(4.5f, 0.7f, c, 13022001, 12), false, -1);

    std::vector<char> globals{1};
    Append(globals, water, true, -1);
    Append(globals, ABG_Fill(c, 100.0f), true, -1);
    PixelMap picture(3, 2, AbstractImage::RGBAlpha);
    picture.set_pixel(1, 1, RGBA_Color(10, 20, 30, 40));
    Append(globals, ABG_PixMap(picture, 50.0f, 1.0f), true, -1);
    Z_Buffer depths(2, 2);
    depths.PutPixel(1, 0, 7.0f, RGB_Color(1, 2, 3));
    Append(globals, ABG_ZBuffer(depths), true, -1);

    // A failed first save skips the second. The folder must already exist, as fopen does not
    // create it.
    if (!Save(dir + "/samples.bin", samples) || !Save(dir + "/globals.bin", globals))
    {
        std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
