// FootPrintsBehaviour: the modifier of a terrain under which the objects
// that carry a landscape modificator press their footprints in, before the
// skeleton-line solution. It adds nothing to a mesh modifier; the editor
// chooses the objects.
#pragma once

#include "scene3d/terrain/MeshModifierBehaviour.h"

class FootPrintsBehaviour : public MeshModifierBehaviour
{
public:
    /// Enabled, changed, pre-process.
    FootPrintsBehaviour();
    FootPrintsBehaviour(const FootPrintsBehaviour&) = default;
    ~FootPrintsBehaviour() override;

    G_DECLARE_META()
};
