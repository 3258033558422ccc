/*
 * Decides which drags a source view accepts and turns an accepted drop into a change of its text.
 * OnDragOver only inspects the dragged items. OnDrop walks the same items, stops at the first one
 * it handles and works through `view`, refusing the drop when that is null. An L-object dropped on
 * existing text goes through add_ancestor, which parses the object's text for its name and lets
 * the static AddAncestor compute the new text. The view is changed only once that has succeeded,
 * so an error leaves the source as it was. Errors travel as string ids of this module.
 */
#include "plugins/lsystem/LSystemViewManager.h"

#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemView.h"

#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Parser.h"
#include "scene3d/G3D_Object.h"

#include "platform/module.h"

#include <algorithm>
#include <memory>

G_IMPLEMENT_META(CLSystemViewManager, GRTTIObject, &g_hLsystemModule)

namespace
{
const char kLineEnd[] = "\r\n";
const char kInherits[] = "INHERITS";
const char kConstructor[] = "CONSTRUCTOR";

// Looks for bare substrings in an upper-cased copy, so neither word boundaries nor the order of
// the two words count.
bool HasObjectAndEnd(const GString& text)
{
    GString upper = text;
    upper.toUpper();
    return upper.find("OBJECT") >= 0 && upper.find("END") >= 0;
}

/// The name an L-object's own text declares, or empty.
GString DeclaredObjectName(const GString& text)
{
    // The unique_ptr frees the parser's grammar on both ways out. A text that does not begin with
    // an object description gives an empty name, which AddAncestor reports as
    // IDS_INVALID_LIBRARY_OBJECT.
    LParser parser(text, nullptr);
    std::unique_ptr<Grammar> grammar(parser.grammar);
    GStringSuite strings;
    parser.setGStringTable(&strings);
    if (parser.getKeyWord(LexData::OBJECT) && parser.getObjectDescription())
        return grammar->object_name;
    return GString();
}

void ShowModuleError(int stringId)
{
    char text[256] = {};
    ::LoadStringA(g_hLsystemModule, UINT(stringId), text, sizeof text);
    MsgBox::message_box(text, MsgBox::ErrorFlags);
}
} // namespace

bool CLSystemViewManager::isODBLocation(const GObjectPlace* where)
{
    // The '<' in front of the entry path marks a library place, as in lib<L/N>; a null place
    // counts as none.
    return where && where->get_string().find('<') >= 0;
}

LSystemComponent* CLSystemViewManager::make_dragged_object(const CString& text)
{
    const GString source(text.str());
    if (HasObjectAndEnd(source))
        return new LObject(source);
    return new RawLSource(source);
}

DROPEFFECT CLSystemViewManager::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    const GMover* mover = GMover::GetMover(data);
    if (!mover || (view && mover->get_sender() == view))
        return DROPEFFECT_NONE;
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        if (it.isKindOf(&LSystemComponent::gMetaClass_) || isODBLocation(it.place()) ||
            (!it.place() && it.isKindOf(&G3D_Object::gMetaClass_)))
            return DROPEFFECT_COPY;
    }
    return DROPEFFECT_NONE;
}

BOOL CLSystemViewManager::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point)
{
    if (!view)
        return FALSE;
    GWaitCursor wait;
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        GObjectPlace* where = it.place();
        // LObject is also a RawLSource, so it has to be tested first; otherwise its whole text
        // would be inserted at the point instead of making it an ancestor.
        if (it.isKindOf(&LObject::gMetaClass_))
        {
            auto* object = g_cast<LObject>(it.get(false));
            if (!object)
                continue;
            if (view->get_text().str().empty())
            {
                view->replace_text(object->get_string());
                return TRUE;
            }
            return add_ancestor(object, where);
        }
        if (it.isKindOf(&RawLSource::gMetaClass_))
        {
            if (auto* raw = g_cast<RawLSource>(it.get(false)))
                view->insert_at(raw->get_string(), point);
            return TRUE;
        }
        if (it.isKindOf(&LSystemComponent::gMetaClass_))
            return TRUE;
        if (isODBLocation(where))
        {
            const std::string full = where->get_string().str();
            const size_t open = full.find('<');
            std::string entry = full.substr(open + 1);
            // For lib.odb<L/N> the file is lib.odb and the rest L/N>; closing brackets are
            // stripped here and a single one is put back below, giving "lib.odb<L/N>" in quotes.
            while (!entry.empty() && entry.back() == '>')
                entry.pop_back();
            const GString file(full.substr(0, open));
            view->insert_at(GString("\"") + file + "<" + GString(entry) + ">\"", point);
            return TRUE;
        }
        if (!where && it.isKindOf(&G3D_Object::gMetaClass_))
        {
            if (auto* object = g_cast<G3D_Object>(it.get(false)))
            {
                view->insert_at(GString("\"") + object->get_label() + "\"", point);
                return TRUE;
            }
        }
    }
    return TRUE;
}

// Computes the new text without touching a view. In "OBJECT A\r\n  INHERITS\r\n    B" the keyword
// is at 12 and k becomes 21, the line feed, which the block replaces while the carriage return
// stays.
int CLSystemViewManager::AddAncestor(const GString& text, const GString& name, const GString& where,
                                     GString& out, int& start, int& length)
{
    GString upper = text;
    upper.toUpper();
    const std::string& all = text.str();
    GString block;
    GString separator;
    int k = upper.find(kInherits);
    if (k >= 0)
    {
        // The second character behind the keyword.
        k += int(sizeof kInherits);
        block = GString(kLineEnd) + "    ";
        separator = ", ";
    }
    else
    {
        k = upper.find(kConstructor);
        if (k < 0)
            k = int(upper.str().rfind('E'));
        if (k < 0)
            return IDS_INVALID_SOURCE_SYNTAX;
        k -= 1;
        block = GString(kLineEnd) + "  " + kInherits + kLineEnd + "    ";
        separator = "; ";
    }
    if (name.str().empty())
        return IDS_INVALID_LIBRARY_OBJECT;
    if (where.str().empty())
        return IDS_CANT_ACCEPT_OBJECT;
    block += name + " \"" + where + "\"" + separator;
    // A keyword at the very start or end of the text puts k at -1 or one past the size; both are
    // pulled back into range for substr.
    k = std::max(0, std::min(k, int(all.size())));
    // Only a blank or a line break gives way to the block.
    size_t after = size_t(k);
    if (after < all.size() && (all[after] == ' ' || all[after] == '\r' || all[after] == '\n'))
        ++after;
    out = GString(all.substr(0, size_t(k))) + block + GString(all.substr(after));
    start = k;
    // Counts one character more than the block itself holds.
    length = int(block.str().size()) + 1;
    return 0;
}

BOOL CLSystemViewManager::add_ancestor(LObject* object, const GObjectPlace* where)
{
    const GString text = view->get_text();
    GString upper = text;
    upper.toUpper();
    if (upper.find(kInherits) < 0 && upper.find(kConstructor) < 0 && upper.find('E') < 0)
    {
        ShowModuleError(IDS_INVALID_SOURCE_SYNTAX);
        return FALSE;
    }
    const GString name = DeclaredObjectName(object->get_string());
    const GString place = isODBLocation(where) ? where->get_string() : GString();
    GString changed;
    int start = 0, length = 0;
    if (const int error = AddAncestor(text, name, place, changed, start, length))
    {
        ShowModuleError(error);
        return FALSE;
    }
    view->replace_text(changed);
    // The positions refer to the changed text, so the selection has to follow replace_text.
    view->GetEditCtrl().SetSel(start, start + length);
    return TRUE;
}
