// The names tables a test program gives the names mapper before it shows
// the pages whose labels they hold.
#pragma once

#include "app/AppModule.h"

#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"

#include <initializer_list>

namespace mrvtest
{
/// Gives the names mapper each of the program's names tables `tables`
/// that its resources hold.
inline void LoadNamesTables(std::initializer_list<unsigned> tables)
{
    for (unsigned id : tables)
    {
        GString names;
        if (names.loadString(g_hAppModule, id))
            NamesMapper::Initialize(CString(names.c_str()));
    }
}

} // namespace mrvtest
