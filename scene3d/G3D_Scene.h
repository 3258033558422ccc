// The scene root: the group at the top of a scene's tree. Its services,
// global variables and stream join this class later.
#pragma once

#include "scene3d/G3D_Group.h"

class UndoBuffer;

class G3D_Scene : public G3D_Group
{
public:
    G3D_Scene();
    ~G3D_Scene() override;

    /// The undo buffer in use unless another one is installed.
    static UndoBuffer Undo_Buffer;

    G_DECLARE_META()
};
