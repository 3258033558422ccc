// A render request, sent only to the server: the render parameters, the
// clients that render in turn, and the objects to fetch from their owners.
//
// Wire form: the render parameters in their own order, int32 n and n
// target cookies (in rendering order), int32 n and n owner cookies, int32
// n and n name lists; owner cookie i owns the object of name list i.
#pragma once

#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/protocol/NameList.h"

#include <cstdint>
#include <vector>

namespace comm
{
class CRenderRequest : public CClientRenderParams
{
public:
    void Write(CMessageArchive& archive) const override;
    /// Resets, then reads the record.
    void Read(CMessageArchive& archive) override;
    /// Also empties the cookies and name lists.
    void Reset() override;

    std::vector<std::int32_t> targets;
    std::vector<std::int32_t> owners;
    std::vector<CNameList> objects;
};
} // namespace comm
