#include "hostlink/maya/SceneExchange.h"

#include "hostlink/maya/SceneHelpers.h"

namespace maya
{
bool OnGetObjectList(comm::CSceneObjectNode&)
{
    WaitCursor cursor;
    return true;
}

bool OnGetObject(const comm::CNameList&, comm::CSceneObjectNode&, std::int32_t, std::int32_t)
{
    WaitCursor cursor;
    return false;
}
} // namespace maya
