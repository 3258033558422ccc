// Message numbers of the base library's own string table.
#pragma once

#include "platform/windef.h"

enum BaseStringId : unsigned int
{
    BASE_MSG_FILE_ABSENT = 16,       // "%s": a file that must exist does not
    BASE_MSG_INVALID_FORMAT = 17,    // a file of an unexpected format
    BASE_MSG_CEL_FILE = 18,          // an Autodesk .cel file that cannot be used
    BASE_MSG_ZERO_NORMAL = 19,       // a plane normal of zero length
    BASE_MSG_MATRIX_GENERAL = 20,    // a matrix error
    BASE_MSG_NOT_MULTIPLIABLE = 21,  // matrices of sizes that cannot be multiplied
    BASE_MSG_NOT_SQUARE = 22,        // a square matrix was needed
    BASE_MSG_SINGULAR = 23,          // a singular matrix
    BASE_MSG_MATRIX_SIZES = 24,      // matrices of different sizes
    BASE_MSG_MATRIX_BAD_SIZE = 25,   // "%ld", "%ld": a size that cannot be made
    BASE_MSG_SINGULAR_MATRIX3D = 28, // a singular transform
    BASE_MSG_VECTOR_IN_FOCUS = 29,   // 3 coordinates and 16 elements
    BASE_MSG_VIEW_FILES = 44,        // description of the view-file filter entry
    BASE_MSG_VIEW_PATTERNS = 45,     // patterns of the view-file filter entry
    BASE_MSG_INVALID_STREAM = 100,   // a stream that cannot be read
    BASE_MSG_STREAM_TRUNCATED = 101, // the stream ends inside a record
    BASE_MSG_UNKNOWN_CLASS = 102,    // "%s": an unregistered class name
    BASE_MSG_OLD_VERSION = 103,      // "%d", "%s": an unreadable version of a class
    BASE_MSG_INDEX_RANGE = 104,      // "%ld", "%ld", "%ld": index and bounds
    BASE_MSG_OUT_OF_MEMORY = 105,
    BASE_MSG_BAD_COUNT = 106, // "%ld": a count larger than the data holds
};

/// The module handle of MRV_BASE. The first call registers the base
/// library's string table, so it works from any static initialiser.
HINSTANCE BaseModule();

/// The same handle as a variable, for the base library's meta-classes.
extern HINSTANCE g_hBaseModule;
