// A plug-in of the start-up tests that only notes that it was loaded.
#include "app/shell/tests/modules/NoteLoading.h"
