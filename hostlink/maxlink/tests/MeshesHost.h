// A host end of the 3ds Max link whose scene holds the meshes Box01 to
// Box03, for the tests and the display program; it counts the objects sent
// to it.
#pragma once

#include "hostlink/mix/MRV_Interface.h"

#include <atomic>
#include <memory>

namespace maxtest
{
class MeshesHost : public mix::MRV_Interface
{
public:
    int OnGetObjectList(int type) override
    {
        mix::MIX_ObjectList list;
        if (type == mix::kTypeMesh)
            for (const char* name : {"Box01", "Box02", "Box03"})
                list.m_ObjPtrArr.push_back(std::make_unique<mix::MIX_ObjectEntry>(
                    std::make_unique<mix::MIX_Mesh>(), name));
        if (mix::FileMapStream* s = DataStream())
        {
            s->Seek(mix::kAnswerOffset, 0);
            list.WriteTo(*s);
            s->Seek(0, 0);
        }
        return 0;
    }
    int OnSetObjectAnim(mix::FileMapStream&) override
    {
        ++sent;
        return 0;
    }
    std::atomic<int> sent{0};
};
} // namespace maxtest
