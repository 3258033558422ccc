// The plant a wind or deformer node edits, made to rebuild after a change.
#pragma once

#include "app/module/Forward.h"

/// The selected plant drops its display lists and rebuilds; without one
/// the first tree contents above the handler grows its trees again.
void invalidate_edited_plant(GEditorHandler* handler);
