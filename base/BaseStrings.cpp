/*
 * Holds the English texts of the base library's messages and hands the table to the string
 * registry of the module this code is linked into. BaseModule does the work on its first call and
 * afterwards only returns the stored handle. Two variables at the end call it while the program
 * loads, so registration doesn't wait for a caller.
 */
#include "base/BaseStrings.h"

#include "platform/module.h"

#include <mutex>

namespace
{
// The conversions in a text must agree in number, order and type with what is passed for that id:
// BASE_MSG_INDEX_RANGE takes three longs, BASE_MSG_VECTOR_IN_FOCUS nineteen doubles, the point
// first and then the sixteen elements.
const MrvStringEntry kBaseStrings[] = {
    {BASE_MSG_FILE_ABSENT, "The file \"%s\" does not exist or cannot be opened."},
    {BASE_MSG_INVALID_FORMAT, "The file is not in a format that can be read."},
    {BASE_MSG_CEL_FILE, "Autodesk .cel files cannot be used here."},
    {BASE_MSG_ZERO_NORMAL, "The normal to the plane has zero length."},
    {BASE_MSG_MATRIX_GENERAL, "Matrix error."},
    {BASE_MSG_NOT_MULTIPLIABLE, "The matrices cannot be multiplied: their sizes do not match."},
    {BASE_MSG_NOT_SQUARE, "The matrix is not square."},
    {BASE_MSG_SINGULAR, "The matrix is singular."},
    {BASE_MSG_MATRIX_SIZES, "The matrices are not of the same size."},
    {BASE_MSG_MATRIX_BAD_SIZE, "A matrix of %ld rows and %ld columns cannot be made."},
    {BASE_MSG_SINGULAR_MATRIX3D, "The transform matrix is singular and has no inverse."},
    {BASE_MSG_VECTOR_IN_FOCUS, "The point (%g, %g, %g) lies in the focus plane of the transform\n"
                               "[%g %g %g %g]\n[%g %g %g %g]\n[%g %g %g %g]\n[%g %g %g %g]"},
    {BASE_MSG_VIEW_FILES, "View files (*.vpt)"},
    {BASE_MSG_VIEW_PATTERNS, "*.vpt"},
    {BASE_MSG_INVALID_STREAM, "The data cannot be read: the stream is damaged or of another kind."},
    {BASE_MSG_STREAM_TRUNCATED, "The data cannot be read: the stream ends inside a record."},
    {BASE_MSG_UNKNOWN_CLASS, "The data holds an object of the unknown class \"%s\"."},
    {BASE_MSG_OLD_VERSION, "Version %d of the class \"%s\" cannot be read."},
    {BASE_MSG_INDEX_RANGE, "Index %ld lies outside the range %ld to %ld."},
    {BASE_MSG_OUT_OF_MEMORY, "Out of memory."},
    {BASE_MSG_BAD_COUNT, "The data cannot be read: the count %ld exceeds what the stream holds."},
};

} // namespace

namespace
{
// An anchor of internal linkage: the program never holds a copy of it.
const char kBaseModuleAnchor = 0;
} // namespace

HINSTANCE BaseModule()
{
    // A local static is initialised once even when threads arrive together, so the table is
    // registered a single time.
    static HINSTANCE module = []
    {
        HINSTANCE m = MrvModuleOfAddress(&kBaseModuleAnchor);
        MrvRegisterStringTable(m, kBaseStrings, sizeof kBaseStrings / sizeof *kBaseStrings);
        return m;
    }();
    return module;
}

// Static initialisers in other source files may run before this one and would still find null
// here; they must call BaseModule() instead.
HINSTANCE g_hBaseModule = BaseModule();

namespace
{
// Registers the table at load time too, so LoadString sees it at once.
const HINSTANCE gBaseModuleAtLoad = BaseModule();
} // namespace
