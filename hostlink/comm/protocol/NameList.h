// A list of names on the socket link: the path of names that picks an
// object of a client, or the names of sessions. Wire form: int32 n, then n
// strings.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <string>
#include <vector>

namespace comm
{
class CNameList : public CStreamable
{
public:
    CNameList() = default;
    CNameList(std::initializer_list<std::string> names) : names(names) {}

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    bool operator==(const CNameList& other) const { return names == other.names; }

    std::vector<std::string> names;
};

/// The reply to Get Session List has the same form.
using CSessionList = CNameList;
} // namespace comm
