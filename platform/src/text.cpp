// Fonts and text with FreeType: the DejaVu faces stand in for the Windows
// fonts; glyphs are rendered without smoothing, as classic Windows draws.
//
// "MS Sans Serif" 8 point is DejaVu Sans at 11 pixels (ascent 10, descent 3). Dialog base units are
// measured from the dialog font as Windows measures them (52 letters' average width, rounded, and
// the cell height): 7 x 13 where the original font gave 6 x 13, so dialogs grow with their wider
// text. Anti-aliased text is left out.
#include "platform/src/draw_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace mrv
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

// FontFile appends the file name directly, so the trailing slash is needed.
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// One rendered character, copied out of FreeType because its glyph slot is overwritten by the next
// load.
struct Glyph
{
    int advance = 0;
    // left runs from the pen to the first bitmap column; top counts upward from the baseline to
    // the first row, so a row y lies at baseline - top + y.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned char> bits; // one byte per pixel, 1 = ink
};
} // namespace

// A font file at one pixel size, with its metrics and the glyphs drawn so far. Resolve shares it
// among fonts that map to the same file and size, so a change here reaches them all.
struct FaceSize
{
    FT_Face face = nullptr; // null: no font file, fixed metrics and no ink
    int em = 11;
    int ascent = 10, descent = 3;
    int aveWidth = 6, maxWidth = 12;
    bool fixed = false;
    bool bold = false;
    bool italic = false;
    std::string family = "MS Sans Serif";
    // Filled by GlyphOf on first use. Map nodes do not move, so a returned Glyph reference stays
    // good while others are added.
    std::map<char32_t, Glyph> glyphs;
};

namespace
{
// Starts FreeType once, on first use. A failed start is remembered as null, and Resolve then falls
// back to fixed metrics without ink.
FT_Library Library()
{
    static FT_Library lib = []
    {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return FT_Library(nullptr);
        return l;
    }();
    return lib;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    // The cast matters: tolower is undefined for negative values, which a signed char holds for
    // bytes above 0x7F.
    for (char& c : out)
        c = char(tolower((unsigned char)c));
    return out;
}

/// The DejaVu file standing for a logical font.
std::string FontFile(const LOGFONTA& lf, bool* fixed)
{
    std::string name = Lower(lf.lfFaceName);
    int family = lf.lfPitchAndFamily & 0xF0;
    // The low two bits of lfPitchAndFamily give the pitch and the high four the family. Either can
    // make the font fixed, and so can a telling part of the name.
    bool mono = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ||
                name.find("courier") != std::string::npos ||
                name.find("fixed") != std::string::npos ||
                name.find("terminal") != std::string::npos ||
                name.find("console") != std::string::npos || name.find("mono") != std::string::npos;
    // Fixed pitch wins over serif. "MS Sans Serif" contains "serif" but also "sans", so the name
    // test does not make it a serif face.
    bool serif =
        !mono &&
        (family == FF_ROMAN || name.find("times") != std::string::npos ||
         (name.find("serif") != std::string::npos && name.find("sans") == std::string::npos));
    *fixed = mono;
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    std::string base = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    std::string style;
    // The serif files call their slanted style Italic, the sans and mono ones Oblique.
    if (bold && italic)
        style = serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        style = "-Bold";
    else if (italic)
        style = serif ? "-Italic" : "-Oblique";
    std::string path = kFontDir + base + style + ".ttf";
    if (Exists(path))
        return path;
    // A missing bold slanted file falls back to upright bold, anything else to the regular file.
    // That last path is returned unchecked, since Resolve copes with a file that does not open.
    if (bold && Exists(kFontDir + base + "-Bold.ttf"))
        return kFontDir + base + "-Bold.ttf";
    return kFontDir + base + ".ttf";
}

// Finds the shared FaceSize for a font and remembers it in the font, so the file choice and size
// are worked out once. Later changes to f->lf would go unnoticed.
FaceSize* Resolve(FontObject* f)
{
    if (f->face)
        return f->face;
    // Faces live as long as the process; fonts share them.
    static auto& cache = *new std::map<std::string, FaceSize*>;
    bool fixed = false;
    std::string file = FontFile(f->lf, &fixed);
    // The em size in pixels for the requested height.
    FT_Face probe = nullptr;
    // One unsized face per file, kept to read its design units when a cell height must be turned
    // into an em size. A file that fails to open is not recorded, so it is tried again for the
    // next unresolved font.
    static auto& faces = *new std::map<std::string, FT_Face>;
    auto fit = faces.find(file);
    if (fit != faces.end())
        probe = fit->second;
    else if (Library() && FT_New_Face(Library(), file.c_str(), 0, &probe) == 0)
        faces[file] = probe;
    else
        probe = nullptr;
    int em = 11;
    // A negative height is the em size itself: -11 gives 11. A positive one is the whole cell, so
    // it is scaled by em over ascender minus descender; with 2048 units per em, 1901 and -483, a
    // cell of 13 gives 11.17, rounded to 11. Zero keeps the default 11.
    LONG h = f->lf.lfHeight;
    if (h < 0)
        em = int(-h);
    else if (h > 0)
    {
        if (probe)
            em = int(std::lround(double(h) * probe->units_per_EM /
                                 double(probe->ascender - probe->descender)));
        else
            em = std::max(1, int(h * 11 / 13));
    }
    em = std::clamp(em, 1, 1000);
    // The file name already carries weight, slant and pitch, so file and em size are enough to
    // identify the metrics and glyphs.
    std::string key = file + "#" + std::to_string(em);
    auto it = cache.find(key);
    if (it != cache.end())
        return f->face = it->second;
    auto* fs = new FaceSize; // lives as long as the process, shared by fonts
    fs->em = em;
    fs->fixed = fixed;
    fs->bold = f->lf.lfWeight >= FW_SEMIBOLD;
    fs->italic = f->lf.lfItalic != 0;
    fs->family = f->lf.lfFaceName[0] ? f->lf.lfFaceName : "MS Sans Serif";
    if (probe)
    {
        // Each size gets its own face object: FreeType keeps one size per face.
        FT_Face face = nullptr;
        if (FT_New_Face(Library(), file.c_str(), 0, &face) == 0 &&
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) == 0)
        {
            fs->face = face;
            // Design units become pixels as value * em / upem. At em 11 with 2048 units, an
            // ascender of 1901 gives 10.2, so 10. FreeType's descender is negative below the
            // baseline, hence the sign change for descent.
            double upem = face->units_per_EM;
            fs->ascent = int(std::lround(face->ascender * em / upem));
            fs->descent = int(std::lround(-face->descender * em / upem));
            fs->maxWidth = int(std::lround((face->bbox.xMax - face->bbox.xMin) * em / upem));
        }
    }
    cache[key] = fs;
    f->face = fs;
    // FreeType advances are in 1/64 pixel, so the shift by 6 gives whole pixels: 448 becomes 7.
    // Without a face the width is 6/11 of the em, at least 1 because TabAdvance divides by it.
    if (fs->face)
    {
        // The average width of 'x', as Windows reports it for TrueType faces.
        if (FT_Load_Char(fs->face, 'x', FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
            fs->aveWidth = int(fs->face->glyph->advance.x >> 6);
    }
    else
        fs->aveWidth = std::max(1, em * 6 / 11);
    return fs;
}

// Returns the cached glyph or renders and stores it. A character that fails to load is stored too,
// with no ink and no advance, so it is not tried again. Without a face the glyph has the average
// width and no ink.
const Glyph& GlyphOf(FaceSize* fs, char32_t c)
{
    auto it = fs->glyphs.find(c);
    if (it != fs->glyphs.end())
        return it->second;
    Glyph g;
    if (!fs->face)
        g.advance = fs->aveWidth;
    else if (FT_Load_Char(fs->face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
    {
        FT_GlyphSlot s = fs->face->glyph;
        g.advance = int(s->advance.x >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = int(s->bitmap.width);
        g.height = int(s->bitmap.rows);
        g.bits.assign(size_t(g.width) * size_t(g.height), 0);
        for (int y = 0; y < g.height; ++y)
        {
            // Rows are pitch bytes apart, which can be more than the width needs. In a mono bitmap
            // eight pixels share a byte, leftmost in the highest bit: x = 10 is bit 5 of byte 1.
            const unsigned char* row = s->bitmap.buffer + y * s->bitmap.pitch;
            for (int x = 0; x < g.width; ++x)
            {
                bool ink = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                               ? (row[x >> 3] >> (7 - (x & 7))) & 1
                               : row[x] >= 128;
                g.bits[size_t(y * g.width + x)] = ink ? 1 : 0;
            }
        }
    }
    return fs->glyphs[c] = std::move(g);
}

/// UTF-8 to code points; bytes that are not UTF-8 stand for themselves.
std::u32string Decode(const char* s, int n)
{
    std::u32string out;
    if (!s)
        return out;
    // A negative length means the text ends at its null byte.
    if (n < 0)
        n = int(std::strlen(s));
    for (int i = 0; i < n;)
    {
        unsigned char c = (unsigned char)s[i];
        // The lead byte tells how many continuation bytes follow, and its remaining low bits start
        // the value. E2 82 AC has two: 0x02, then 0x82, then 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t v = extra == 0   ? c
                     : extra == 1 ? (c & 0x1F)
                     : extra == 2 ? (c & 0x0F)
                                  : (c & 0x07);
        // A lone continuation byte, or C0 and C1, cannot start a sequence. The length test keeps
        // the loop below from reading past n when a sequence is cut off.
        bool ok = c < 0x80 || (c >= 0xC2 && i + extra < n);
        for (int k = 1; ok && k <= extra; ++k)
        {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                v = (v << 6) | (d & 0x3F);
        }
        if (!ok)
        {
            // Just this one byte is consumed, so decoding picks up again at the next. A single
            // byte E9 thus becomes U+00E9, which keeps Latin-1 text readable.
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(v);
        i += extra + 1;
    }
    return out;
}

// A DC without a selected font uses the stock system font, here and in FontOfDc, so metrics and
// font attributes come from the same object.
FaceSize* FaceOf(DcObject* d)
{
    auto* f =
        static_cast<FontObject*>(d->state.font ? d->state.font : StockDrawObject(SYSTEM_FONT));
    return Resolve(f);
}

FontObject* FontOfDc(DcObject* d)
{
    return static_cast<FontObject*>(d->state.font ? d->state.font : StockDrawObject(SYSTEM_FONT));
}

// Sums natural advances over [from, to), cut at the end of the string. Tabs and per-character
// spacing are left to the callers.
int RunWidth(FaceSize* fs, const std::u32string& s, size_t from, size_t to)
{
    int w = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        w += GlyphOf(fs, s[i]).advance;
    return w;
}

/// Draws code points with their left end at device x and baseline at
/// device y, clipped also to `clip` (device coordinates) when given.
void DrawRun(DcObject* d, Plotter& pl, FaceSize* fs, const FontObject* font, int x, int baseline,
             const std::u32string& s, const RECT* clip, const INT* dx, Pixel color,
             int underlineFrom = -1)
{
    int pen = x;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const Glyph& g = GlyphOf(fs, s[i]);
        for (int y = 0; y < g.height; ++y)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.bits[size_t(y * g.width + gx)])
                {
                    // top is measured up from the baseline: with baseline 20 and top 8 the first
                    // row lands on y 12. Ink may start left of the pen or pass the advance, so the
                    // clip is tested per pixel, with right and bottom outside.
                    int px = pen + g.left + gx, py = baseline - g.top + y;
                    if (clip && (px < clip->left || px >= clip->right || py < clip->top ||
                                 py >= clip->bottom))
                        continue;
                    pl.Plot(px, py, color, R2_COPYPEN);
                }
        // Given advances replace the glyph's own, so dx must hold one entry per code point of s,
        // not per byte of the source text.
        int adv = dx ? dx[i] : g.advance;
        bool under = (font && font->lf.lfUnderline) || int(i) == underlineFrom;
        if (under || (font && font->lf.lfStrikeOut))
        {
            // The rule spans the full advance, so underlined characters join without gaps, blanks
            // included. With ascent 10 and descent 3 an underline lies 1 pixel below the baseline
            // and a strike-out 3 above.
            int uy = under ? baseline + std::max(1, fs->descent / 2) : baseline - fs->ascent / 3;
            for (int px = pen; px < pen + adv; ++px)
                if (!clip ||
                    (px >= clip->left && px < clip->right && uy >= clip->top && uy < clip->bottom))
                    pl.Plot(px, uy, color, R2_COPYPEN);
        }
        pen += adv;
        (void)d;
    }
}

/// Expands tabs to the given stops (pixels); none: every 8 average widths.
int TabAdvance(int pos, int origin, int count, const INT* tabs, int ave)
{
    // Stops are counted from origin, not from the start of the text. With an average width of 6
    // the default stops are 48 apart: 50 moves to 96, and 48, already on a stop, also moves to 96.
    int rel = pos - origin;
    if (count <= 0 || !tabs)
        return origin + (rel / (8 * ave) + 1) * 8 * ave;
    // A single entry is a repeating distance rather than one position. The minimum of 1 avoids a
    // division by zero.
    if (count == 1)
    {
        int step = std::max(1, tabs[0]);
        return origin + (rel / step + 1) * step;
    }
    // Several entries are positions, expected in ascending order as the first one beyond rel is
    // taken. With 40 and 100, rel 45 goes to 100; rel 120 is past the last and moves on by one
    // average width.
    for (int i = 0; i < count; ++i)
        if (tabs[i] > rel)
            return origin + tabs[i];
    return pos + ave;
}
} // namespace

// Builds a new registered object on every call; the face is not loaded until Resolve first needs
// it.
GdiObject* StockFont(int id)
{
    auto* f = new FontObject;
    f->stock = true;
    switch (id)
    {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        // Positive, so a cell height of 16 rather than an em size; the default case below uses
        // -11, an em of 11.
        f->lf.lfHeight = 16;
        f->lf.lfWeight = FW_BOLD;
        std::strcpy(f->lf.lfFaceName, "System");
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        f->lf.lfHeight = 13;
        f->lf.lfWeight = FW_NORMAL;
        f->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strcpy(f->lf.lfFaceName, "Courier");
        break;
    default: // ANSI_VAR_FONT, DEFAULT_GUI_FONT
        f->lf.lfHeight = -11;
        f->lf.lfWeight = FW_NORMAL;
        std::strcpy(f->lf.lfFaceName, "MS Sans Serif");
        break;
    }
    AddObject(f);
    return f;
}
} // namespace mrv

using namespace mrv;

// Copies the description and registers the font. No file is opened here; the first measuring or
// drawing call resolves the face.
HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    Lock g(GdiLock());
    auto* f = new FontObject;
    f->lf = *lf;
    // The caller's name may fill the array without a terminator, and strlen and strcpy-style reads
    // elsewhere depend on one.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    AddObject(f);
    return reinterpret_cast<HFONT>(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    // Zeroed first, so that copying at most LF_FACESIZE - 1 characters below leaves the name
    // terminated, and a null face leaves it empty.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

UINT SetTextAlign(HDC dc, UINT align)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return GDI_ERROR;
    UINT old = d->state.textAlign;
    d->state.textAlign = align;
    return old;
}

UINT GetTextAlign(HDC dc)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    return d ? d->state.textAlign : GDI_ERROR;
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA tm)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || !tm)
        return FALSE;
    FaceSize* fs = FaceOf(d);
    FontObject* f = FontOfDc(d);
    std::memset(tm, 0, sizeof *tm);
    tm->tmAscent = fs->ascent;
    tm->tmDescent = fs->descent;
    tm->tmHeight = fs->ascent + fs->descent;
    // The part of the cell beyond the em: ascent 10 and descent 3 at em 11 give 2.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - fs->em);
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = fs->aveWidth;
    tm->tmMaxCharWidth = fs->maxWidth;
    // A weight of zero means "don't care" in a LOGFONT, so normal is reported.
    tm->tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    // As on Windows the "fixed pitch" bit means a variable pitch.
    tm->tmPitchAndFamily = BYTE((fs->fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                (fs->fixed ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    // Refusing negative lengths here keeps Decode from treating them as "up to the null". Null
    // text is accepted and measures zero wide at full line height.
    if (!d || !size || length < 0)
        return FALSE;
    FaceSize* fs = FaceOf(d);
    std::u32string s = Decode(text, length);
    size->cx = RunWidth(fs, s, 0, s.size());
    size->cy = fs->ascent + fs->descent;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size)
{
    return GetTextExtentPoint32A(dc, text, length, size);
}

// Reports the name the font was created with, not the DejaVu file that draws it.
int GetTextFaceA(HDC dc, int size, LPSTR face)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return 0;
    FontObject* f = FontOfDc(d);
    int n = int(std::strlen(f->lf.lfFaceName));
    // Without a buffer the result counts the terminator; with one it does not. "MS Sans Serif"
    // gives 14 here, while a buffer of 5 receives "MS S" and returns 4.
    if (!face)
        return n + 1;
    if (size <= 0)
        return 0;
    n = std::min(n, size - 1);
    std::memcpy(face, f->lf.lfFaceName, size_t(n));
    face[n] = 0;
    return n;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d || !widths || last < first || last - first > 0x10000)
        return FALSE;
    FaceSize* fs = FaceOf(d);
    // Codes are taken as code points without UTF-8 decoding. The caller's array needs last - first
    // + 1 entries.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = GlyphOf(fs, char32_t(c)).advance;
    return TRUE;
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int length, int tabCount, const INT* tabs)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return 0;
    FaceSize* fs = FaceOf(d);
    std::u32string s = Decode(text, length);
    int x = 0;
    // Tab stops are measured from the start of the text. Other characters add their natural
    // advance, as in TabbedTextOutA.
    for (char32_t c : s)
        x = c == '\t' ? TabAdvance(x, 0, tabCount, tabs, fs->aveWidth) : x + GlyphOf(fs, c).advance;
    return DWORD(MAKELONG(WORD(x), WORD(fs->ascent + fs->descent)));
}

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int length, int tabCount, const INT* tabs,
                    int tabOrigin)
{
    // The lock stays held through the TextOutA calls below, which take it again on this thread;
    // that works because the mutex is recursive.
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return 0;
    FaceSize* fs = FaceOf(d);
    std::u32string s = Decode(text, length);
    int pos = x;
    size_t start = 0;
    // Runs one step past the end so that the last segment, which no tab closes, is drawn as well.
    for (size_t i = 0; i <= s.size(); ++i)
    {
        if (i == s.size() || s[i] == '\t')
        {
            std::u32string segment = s.substr(start, i - start);
            std::string utf8;
            for (char32_t c : segment)
            {
                // TextOutA decodes UTF-8 again, so the segment is encoded back. U+00E9 becomes C3
                // A9, even where the source held a bare E9 byte.
                if (c < 0x80)
                    utf8 += char(c);
                else if (c < 0x800)
                    utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
                else
                    utf8 += char(0xE0 | (c >> 12)), utf8 += char(0x80 | ((c >> 6) & 0x3F)),
                        utf8 += char(0x80 | (c & 0x3F));
            }
            TextOutA(dc, pos, y, utf8.c_str(), int(utf8.size()));
            pos += RunWidth(fs, segment, 0, segment.size());
            // Stops count from tabOrigin, not from x, so pieces of one line drawn by separate
            // calls can share the same columns.
            if (i < s.size())
                pos = TabAdvance(pos, tabOrigin, tabCount, tabs, fs->aveWidth);
            start = i + 1;
        }
    }
    return MAKELONG(WORD(pos - x), WORD(fs->ascent + fs->descent));
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx)
{
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return FALSE;
    FaceSize* fs = FaceOf(d);
    FontObject* font = FontOfDc(d);
    std::u32string s = Decode(text, int(length));
    // "é" in UTF-8 is two bytes but one code point, so byte-wise advances would slip against the
    // characters; the natural widths are used instead.
    if (dx && s.size() != size_t(length))
        dx = nullptr; // advances per byte do not fit decoded text
    int width = 0;
    for (size_t i = 0; i < s.size(); ++i)
        width += dx ? dx[i] : GlyphOf(fs, s[i]).advance;
    UINT align = d->state.textAlign;
    // With TA_UPDATECP the current position replaces the x and y passed in, and moves right by the
    // text width at the end.
    if (align & TA_UPDATECP)
        x = d->state.position.x, y = d->state.position.y;
    int left = x;
    // The alignment values overlap: TA_CENTER is 6 and contains the TA_RIGHT bit 2, so the full
    // pattern is tested first. TA_BASELINE, 24, contains TA_BOTTOM, 8, in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - fs->ascent;
    else if (align & TA_BOTTOM)
        top = y - fs->ascent - fs->descent;
    Plotter pl(d);
    RECT devClip;
    // devClip has no value until a rectangle is given, and this flag stays false without one, so
    // it guards the later reads of devClip.
    bool clipped = false;
    if (rect)
    {
        POINT a = ToDevice(d, rect->left, rect->top), z = ToDevice(d, rect->right, rect->bottom);
        devClip = RECT{a.x, a.y, z.x, z.y};
        // Fills the whole rectangle whatever the background mode, and even for empty text, so a
        // call without characters can serve as a plain fill. It comes before the text, which would
        // otherwise be covered.
        if (options & ETO_OPAQUE)
        {
            BrushObject bk;
            bk.style = BS_SOLID;
            bk.color = d->state.bk;
            pl.FillSpans(RectBands(a.x, a.y, z.x, z.y), &bk, R2_COPYPEN);
        }
        clipped = (options & ETO_CLIPPED) != 0;
    }
    POINT p = ToDevice(d, left, top);
    // The opaque mode paints just the text cell, width by line height. With ETO_CLIPPED it is cut
    // to the rectangle first, as FillSpans is not given that clip.
    if (d->state.bkMode == OPAQUE && !s.empty())
    {
        BrushObject bk;
        bk.style = BS_SOLID;
        bk.color = d->state.bk;
        std::vector<Band> cell = RectBands(p.x, p.y, p.x + width, p.y + fs->ascent + fs->descent);
        if (clipped)
            cell = CombineBands(
                cell, RectBands(devClip.left, devClip.top, devClip.right, devClip.bottom), RGN_AND);
        pl.FillSpans(cell, &bk, R2_COPYPEN);
    }
    DrawRun(d, pl, fs, font, p.x, p.y + fs->ascent, s, clipped ? &devClip : nullptr, dx,
            Resolve(d, d->state.text));
    if (align & TA_UPDATECP)
        d->state.position.x += width;
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    if (length < 0)
        return FALSE;
    return ExtTextOutA(dc, x, y, 0, nullptr, text, UINT(length), nullptr);
}

namespace
{
// One laid-out line, measured once so that alignment, DT_CALCRECT and the ellipsis test can use
// the stored width.
struct Line
{
    std::u32string text;
    int underline = -1; // index of the mnemonic character
    int width = 0;
};

/// Splits text into lines by the DrawText rules.
std::vector<Line> LayoutText(FaceSize* fs, const std::u32string& all, UINT format, int maxWidth)
{
    std::vector<Line> lines;
    bool prefix = !(format & DT_NOPREFIX);
    bool single = (format & DT_SINGLELINE) != 0;
    // Take out the prefixes first, remembering the mnemonic position.
    std::u32string text;
    // Index into the stripped text, not the source. "Save && E&xit" becomes "Save & Exit" with the
    // mnemonic at 8.
    int mnemonic = -1;
    for (size_t i = 0; i < all.size(); ++i)
    {
        char32_t c = all[i];
        // A doubled ampersand leaves one, and an ampersand at the very end is kept. The first
        // marked character wins, and DT_HIDEPREFIX removes the sign without recording a position.
        if (prefix && c == '&' && i + 1 < all.size())
        {
            ++i;
            if (all[i] != '&' && mnemonic < 0 && !(format & DT_HIDEPREFIX))
                mnemonic = int(text.size());
            text.push_back(all[i]);
            continue;
        }
        if (single && (c == '\r' || c == '\n'))
            c = ' ';
        text.push_back(c);
    }
    // Tabs depend on the position within the line, so the width is taken over a whole string from
    // its start instead of adding up stored pieces.
    auto width = [&](const std::u32string& s)
    {
        int x = 0;
        for (char32_t c : s)
            x = c == '\t' && (format & DT_EXPANDTABS) ? TabAdvance(x, 0, 0, nullptr, fs->aveWidth)
                                                      : x + GlyphOf(fs, c).advance;
        return x;
    };
    size_t start = 0;
    int base = 0; // index of `start` in text, for the mnemonic
    // Equality is allowed so that empty text still yields one empty line.
    while (start <= text.size())
    {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::u32string para = text.substr(start, end - start);
        if ((format & DT_WORDBREAK) && !single && maxWidth > 0)
        {
            size_t pos = 0;
            while (true)
            {
                // Takes characters while they fit and notes the last blank. "ab cd" at 6 pixels
                // per character and a width of 24 stops before "d", goes back to the blank at 2
                // and yields "ab" and "cd".
                size_t fit = pos, lastBreak = std::u32string::npos;
                while (fit < para.size())
                {
                    // The first character is accepted even when it is too wide; otherwise pos
                    // would not advance and the loop would not end.
                    if (width(para.substr(pos, fit - pos + 1)) > maxWidth && fit > pos)
                        break;
                    if (para[fit] == ' ')
                        lastBreak = fit;
                    ++fit;
                }
                size_t cut = fit;
                size_t next = fit;
                // The blank at the break belongs to neither line. A word with no earlier blank to
                // break at is split where it stops fitting.
                if (fit < para.size() && lastBreak != std::u32string::npos && lastBreak > pos)
                    cut = lastBreak, next = lastBreak + 1;
                Line l;
                l.text = para.substr(pos, cut - pos);
                // Turns the index in the whole text into one within this line. In "ab" and "c&d"
                // on two lines the mnemonic is at 4 and base is 3, so the second line underlines
                // index 1.
                if (mnemonic >= base + int(pos) && mnemonic < base + int(cut))
                    l.underline = mnemonic - base - int(pos);
                l.width = width(l.text);
                lines.push_back(l);
                if (next >= para.size())
                    break;
                pos = next;
            }
        }
        else
        {
            Line l;
            l.text = para;
            if (mnemonic >= base && mnemonic < base + int(para.size()))
                l.underline = mnemonic - base;
            l.width = width(para);
            lines.push_back(l);
        }
        if (end >= text.size() || single)
            break;
        // A carriage return followed by a line feed is one break; either alone also counts as one.
        size_t skip = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        start = end + skip;
        base = int(start);
    }
    if ((format & DT_END_ELLIPSIS) && maxWidth > 0)
        for (Line& l : lines)
            if (l.width > maxWidth)
            {
                std::u32string dots = U"...";
                int dw = width(dots);
                // At 6 pixels per character "Document" is 48 wide; for 40 it shrinks until the
                // rest plus 18 for the dots fits, giving "Doc..." at 36. If nothing fits, the dots
                // remain alone.
                while (!l.text.empty() && width(l.text) + dw > maxWidth)
                    l.text.pop_back();
                l.text += dots;
                l.width = width(l.text);
                // The last three characters are now the dots, so a mnemonic cut away or replaced
                // by them loses its underline.
                if (l.underline >= int(l.text.size()) - 3)
                    l.underline = -1;
            }
    return lines;
}
} // namespace

// Lays the text out in lines, then either measures or draws them, and returns the total height in
// both cases. Null text or a null rectangle gives 0.
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    if (!rect || !text)
        return 0;
    Lock g(GdiLock());
    DcObject* d = DcOf(dc);
    if (!d)
        return 0;
    FaceSize* fs = FaceOf(d);
    FontObject* font = FontOfDc(d);
    std::u32string s = Decode(text, length < 0 ? -1 : length);
    int lineH = fs->ascent + fs->descent;
    std::vector<Line> lines = LayoutText(fs, s, format, RectW(*rect));
    int total = int(lines.size()) * lineH;
    // Measuring returns before anything is drawn. The layout above used the rectangle's incoming
    // width, so a caller who wants wrapping must set it first.
    if (format & DT_CALCRECT)
    {
        int w = 0;
        for (const Line& l : lines)
            w = std::max(w, l.width);
        if (!(format & DT_WORDBREAK) || w > RectW(*rect) || !(format & DT_SINGLELINE))
            rect->right = rect->left + w;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical placement applies to single-line text alone. A line of 13 in a rectangle of 20 is
    // centred 3 pixels down, as 7 / 2 is cut to 3.
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            y = rect->top + (RectH(*rect) - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineH;
    }
    POINT a = ToDevice(d, rect->left, rect->top), z = ToDevice(d, rect->right, rect->bottom);
    RECT clip{a.x, a.y, z.x, z.y};
    Plotter pl(d);
    Pixel color = Resolve(d, d->state.text);
    for (const Line& l : lines)
    {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (RectW(*rect) - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        POINT p = ToDevice(d, x, y);
        // Filled per line and before its glyphs. The cell covers the line's own width, so the rest
        // of the rectangle keeps its content.
        if (d->state.bkMode == OPAQUE)
        {
            BrushObject bk;
            bk.style = BS_SOLID;
            bk.color = d->state.bk;
            std::vector<Band> cell = RectBands(p.x, p.y, p.x + l.width, p.y + lineH);
            if (!(format & DT_NOCLIP))
                cell = CombineBands(cell, RectBands(clip.left, clip.top, clip.right, clip.bottom),
                                    RGN_AND);
            pl.FillSpans(cell, &bk, R2_COPYPEN);
        }
        // Tabs become blanks up to the next stop.
        std::u32string run;
        // Holds one advance per character of run. A tab is swapped for a single blank with a wider
        // advance, so the counts still match and the mnemonic index stays right.
        std::vector<INT> adv;
        int pos = 0;
        for (char32_t c : l.text)
        {
            if (c == '\t' && (format & DT_EXPANDTABS))
            {
                int next = TabAdvance(pos, 0, 0, nullptr, fs->aveWidth);
                run.push_back(' ');
                adv.push_back(next - pos);
                pos = next;
                continue;
            }
            int w = GlyphOf(fs, c).advance;
            run.push_back(c);
            adv.push_back(w);
            pos += w;
        }
        DrawRun(d, pl, fs, font, p.x, p.y + fs->ascent, run, (format & DT_NOCLIP) ? nullptr : &clip,
                adv.data(), color, l.underline);
        y += lineH;
    }
    return total;
}

// Draws the etched look of disabled text: a highlight copy one pixel down and right, then the grey
// text on top. The order matters, as the second pass must cover the first where they overlap.
BOOL MrvDrawDisabledText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    if (!rect)
        return FALSE;
    // An opaque background in the second pass would wipe out the highlight. The previous mode and
    // colour are put back at the end.
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    // The shift is made on a copy, so the second pass uses the caller's own position.
    RECT r = *rect;
    OffsetRect(&r, 1, 1);
    DrawTextA(dc, text, length, &r, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text, length, rect, format);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
    return TRUE;
}
