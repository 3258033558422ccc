/*
 * Derives a tool-bar string from the application's creators and hands it to the base loader, so
 * the buttons follow the creators found at load time and not a description passed in. LoadToolBar
 * fetches the creators, BuildString filters, sorts and joins them, and the first usable icon may
 * set the sizes before the base class builds the bar. The bar and the control both install this
 * loader in their constructors, so it has to be in place before their first load.
 */
#include "app/frame/CreationToolBar.h"

#include "app/AppModule.h"
#include "app/external/MenuBasedClasses.h"
#include "platform/gdi.h"
#include "scene3d/actions/ActionManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
/// The "Small" image size, for which the creators' own icon size is taken.
constexpr SIZE kSmallImage{16, 15};

/// Unsigned bytes, the shorter first when one is a prefix of the other.
bool NameBefore(const char* a, const char* b)
{
    // A null name compares as an empty one and sorts first. The bytes are read as unsigned so that
    // those above 127 come after ASCII even where char is signed.
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    return std::lexicographical_compare(x, x + std::strlen(a ? a : ""), y,
                                        y + std::strlen(b ? b : ""));
}

/// The size of the colour bitmap of the action's normal icon, or 0 x 0.
SIZE IconSize(const char* actionName, SIZE imageSize)
{
    ActionManager* actions = ActionManager::Get();
    AbstractAction* action = actions ? actions->get_action(GString(actionName)) : nullptr;
    HICON icon = action ? action->ai_icon(int(imageSize.cx), int(imageSize.cy), 0, false) : nullptr;
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return SIZE{0, 0};
    // GetIconInfo hands over copies of both bitmaps, so the size is read first and each copy is
    // then deleted. A monochrome icon has no colour bitmap and gives 0 x 0.
    BITMAP bitmap{};
    bool read = info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return read ? SIZE{bitmap.bmWidth, bitmap.bmHeight} : SIZE{0, 0};
}
} // namespace

GString GCreationToolBarLoader::BuildString(const std::vector<G3D_Creator*>& creators)
{
    std::vector<G3D_Creator*> sorted;
    for (G3D_Creator* c : creators)
        if (c && c->getObjectType() != G3D_MenuBasedClass::HiddenCreator)
            sorted.push_back(c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const G3D_Creator* a, const G3D_Creator* b)
                     {
                         if (a->getObjectType() != b->getObjectType())
                             return a->getObjectType() < b->getObjectType();
                         return NameBefore(a->get_action(), b->get_action());
                     });
    // Creators B and A of type 2 and C of type 1 give "Creation;C;0;A;B;". The first group gets no
    // separator before it.
    GString text("Creation;");
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        if (i > 0 && sorted[i]->getObjectType() != sorted[i - 1]->getObjectType())
            text += "0;";
        text += sorted[i]->get_action();
        text += ";";
    }
    return text;
}

int GCreationToolBarLoader::LoadToolBar(HINSTANCE, const GString&, unsigned)
{
    std::vector<G3D_Creator*> creators;
    const CreatorsFinder find = CreatorsFinderHook::Get();
    // With no finder, or a null result, the list stays empty and the string is just "Creation;",
    // which loads as an empty bar.
    if (const std::vector<G3D_Creator*>* found = find ? find() : nullptr)
        creators = *found;
    GString text = BuildString(creators);
    SIZE image = getImageSize();
    if (image.cx == kSmallImage.cx && image.cy == kSmallImage.cy)
        for (G3D_Creator* c : creators)
        {
            SIZE icon = IconSize(c->get_action(), image);
            if (icon.cx > 0)
            {
                setSizes(icon, SIZE{0, 0});
                break;
            }
        }
    return GActionToolBarLoader::LoadToolBar(g_hAppModule, text, 0);
}

IMPLEMENT_DYNAMIC(GCreationToolBar, GActionToolBar)
IMPLEMENT_DYNAMIC(GCreationToolBarCtrl, GActionToolBarCtrl)

GCreationToolBar::GCreationToolBar()
{
    replaceLoader(new GCreationToolBarLoader(this));
}

GCreationToolBarCtrl::GCreationToolBarCtrl()
{
    replaceLoader(new GCreationToolBarLoader(static_cast<CToolBarCtrl*>(this)));
    SetBarStyle(kCreationStyle);
}
