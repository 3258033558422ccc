/*
 * Fills a tool-bar control from a description of the form "title;item;item" and an optional
 * tool-bar resource that supplies command ids and pictures. Registered picture sets whose title
 * and key match join a list of image sources, and the one nearest the bar's image width gives the
 * three image lists: normal, hot and disabled. Buttons and lists are built before the window is
 * touched, so a load that fails there leaves the old bar standing. The description, module,
 * resource id and source list are then kept, so that a reload can build the bar again from them.
 * The item methods edit only the kept description, and a reload brings their changes to the
 * window.
 */
#include "gui/toolbars/GToolBarLoader.h"

#include "gui/GuiModule.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwin.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// One folder for all loaders. It is handed to a source list when that list is created, so a bar
// that is merely reloaded keeps the folder of its first load.
GString g_imagePath;

/// Shared sets, deleted when the library unloads.
struct SharedSets
{
    // Owns the sets that are not private: whatever stands here at unload is deleted, so such a set
    // has to be allocated with new.
    std::vector<GToolBarIL*> sets;
    ~SharedSets()
    {
        // The destructor of a set erases it from `sets`. Swapping the pointers out first keeps
        // that erase from disturbing the loop.
        std::vector<GToolBarIL*> all;
        all.swap(sets);
        for (GToolBarIL* set : all)
            delete set;
    }
};
SharedSets& Shared()
{
    static SharedSets shared;
    return shared;
}

// Replaces the "default" marker by the real mask colour, which is asked for separately for files
// and for resources. Any other value is used as the colour itself.
COLORREF MaskFor(unsigned long mask, bool forFiles)
{
    return mask == kIconDefaultColor ? COLORREF(GIconHolder::getMaskColor(forFiles))
                                     : COLORREF(mask);
}

// A window timer repeats, so it is killed on its first tick and the layout is asked for once. The
// same constant is both timer id and message number. Setting a timer again under that id restarts
// it, so several loads in quick succession end in one re-layout.
void CALLBACK RelayoutTimer(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(hwnd, id);
    ::PostMessageA(hwnd, kToolBarRelayout, 0, 0);
}

/// The title part of a description or name: up to ';' or the end.
bool SameTitle(const char* a, const char* b)
{
    // Stops at the first difference, at a ';' or at an end; the titles are equal only if both
    // stopped at their own end. "Edit;cut" and "Edit" match at i = 4, while "Edit" and "Editor" do
    // not, as 'o' is no end. Case counts.
    size_t i = 0;
    while (a[i] && b[i] && a[i] != ';' && b[i] != ';' && a[i] == b[i])
        ++i;
    return (a[i] == 0 || a[i] == ';') && (b[i] == 0 || b[i] == ';');
}

/// The command ids and the bitmap size of a tool-bar resource; false when
/// the resource is missing or shorter than its count of ids.
bool ReadToolBarResource(HINSTANCE module, unsigned resourceId, std::vector<unsigned>& ids,
                         int& bitmapWidth, int& bitmapHeight)
{
    LPCSTR name = MAKEINTRESOURCE(resourceId);
    // Without a module the resource is looked up through MFC's chain of modules.
    HINSTANCE from = module ? module : AfxFindResourceHandle(name, RT_TOOLBAR);
    HRSRC res = ::FindResourceA(from, name, RT_TOOLBAR);
    HGLOBAL data = res ? ::LoadResource(from, res) : nullptr;
    auto* words = data ? static_cast<const WORD*>(::LockResource(data)) : nullptr;
    DWORD size = res ? ::SizeofResource(from, res) : 0;
    // The resource is a row of WORDs: version, width, height, count, then the ids. The count may
    // be read only once the 8 header bytes are known to be there; three ids then need 8 + 2 * 3 =
    // 14 bytes.
    if (!words || size < 8 || size < DWORD(8 + 2 * words[3]))
        return false;
    bitmapWidth = words[1];
    bitmapHeight = words[2];
    for (int i = 0; i < words[3]; ++i)
        ids.push_back(words[4 + i]);
    return true;
}

/// The image source of the list nearest the width (files before
/// resources, the wider of two as near), its three states loaded; null
/// when none holds a picture.
GToolBarImages* NearestImages(GToolBarImagesList& list, int width)
{
    GToolBarImages* source = nullptr;
    HINSTANCE listModule = list.getModule();
    const char* folder = list.getFolder();
    // The first pass takes only file-based sources. Resources get their turn only if no file
    // qualified, however badly the files' widths fit.
    for (int pass = 0; pass < 2 && !source; ++pass)
    {
        int best = 10000;
        for (int i = 0; i < list.getCount(); ++i)
        {
            GToolBarImages* candidate = list.at(i);
            if (candidate->isFileBased() != (pass == 0) || candidate->getWidth() == 0 ||
                !candidate->isImage(0, listModule, folder))
                continue;
            // For a width of 16, sources of 12 and 20 are both 4 away and the 20 wins. With equal
            // widths too, the one earlier in the list stays.
            int distance = std::abs(candidate->getWidth() - width);
            if (distance < best ||
                (distance == best && source && candidate->getWidth() > source->getWidth()))
            {
                best = distance;
                source = candidate;
            }
        }
    }
    // The choice tested state 0 only. All three states are loaded here because CreateImageList
    // later just asks for the handles and loads nothing.
    if (source)
        for (int state = 0; state < 3; ++state)
            source->getImageV(state, listModule, folder, kIconDefaultColor);
    return source;
}
} // namespace

// ---- image lists of a bar
// ---------------------------------------------------------------------------

void* TTriImageHolder<HIMAGELIST>::LoadFromResource(HINSTANCE module, unsigned id,
                                                    unsigned long mask, unsigned type)
{
    // An unspecified type is found from the resource itself; type 1 is loaded as an icon and
    // everything else as a bitmap, cut into pictures of m_nWidth.
    if (type == kIconAnyType)
        type = GIconHolder::getIconType(module, id);
    return ImageList_LoadImageA(module, MAKEINTRESOURCE(id), m_nWidth, 4, MaskFor(mask, false),
                                type == 1 ? IMAGE_ICON : IMAGE_BITMAP, LR_CREATEDIBSECTION);
}

void* TTriImageHolder<HIMAGELIST>::LoadFromFile(const char* path, unsigned long mask, unsigned type)
{
    if (type == kIconAnyType)
        type = GIconHolder::getIconType(path);
    return ImageList_LoadImageA(nullptr, path, m_nWidth, 4, MaskFor(mask, true),
                                type == 1 ? IMAGE_ICON : IMAGE_BITMAP,
                                LR_CREATEDIBSECTION | LR_LOADFROMFILE);
}

void TTriImageHolder<HIMAGELIST>::FreeHandle(void* handle)
{
    ImageList_Destroy(static_cast<HIMAGELIST>(handle));
}

// A duplicate is an image list of its own, so the copy and the original are each destroyed
// separately through FreeHandle.
void* TTriImageHolder<HIMAGELIST>::CopyHandle(void* handle)
{
    return ImageList_Duplicate(static_cast<HIMAGELIST>(handle));
}

// ---- registered sets
// ------------------------------------------------------------------------------------

TGCollection<GToolBarIL> GToolBarIL::g_vpToolBarIL(10, 10, false);

// The name is given as a string id here and is read only when getString first needs it. The base
// is built from `images` before the parameter's own pictures are freed.
GToolBarIL::GToolBarIL(HINSTANCE* module, unsigned nameId, GToolBarImages images, bool isPrivate,
                       int key)
    : GToolBarImages(images), m_phModule(module), m_nNameId(nameId), m_bPrivate(isPrivate),
      m_nKey(key)
{
    images.Free();
    Register();
}

GToolBarIL::GToolBarIL(HINSTANCE* module, const GString& name, GToolBarImages images,
                       bool isPrivate, int key)
    : GToolBarImages(images), m_phModule(module), m_sName(name), m_bPrivate(isPrivate), m_nKey(key)
{
    images.Free();
    Register();
}

// A copy registers itself like a new set. A copy of a set that is not private therefore belongs to
// the shared sets and must be allocated with new as well.
GToolBarIL::GToolBarIL(const GToolBarIL& other)
    : GToolBarImages(other), m_phModule(other.m_phModule), m_nNameId(other.m_nNameId),
      m_sName(other.m_sName), m_bPrivate(other.m_bPrivate), m_nKey(other.m_nKey)
{
    Register();
}

GToolBarIL& GToolBarIL::operator=(const GToolBarIL& other)
{
    if (this == &other)
        return *this;
    GToolBarImages::operator=(other);
    m_phModule = other.m_phModule;
    m_nNameId = other.m_nNameId;
    m_sName = other.m_sName;
    // The set stays registered under its own address; only its ownership may change. Becoming
    // private takes it off the list deleted at unload, and ceasing to be private puts it there.
    if (m_bPrivate != other.m_bPrivate)
    {
        auto& shared = Shared().sets;
        if (other.m_bPrivate)
            shared.erase(std::remove(shared.begin(), shared.end(), this), shared.end());
        else
            shared.push_back(this);
        m_bPrivate = other.m_bPrivate;
    }
    m_nKey = other.m_nKey;
    return *this;
}

// Leaves both registries, so that neither the title search nor the clean-up at unload meets a dead
// pointer. For a private set the second removal finds nothing.
GToolBarIL::~GToolBarIL()
{
    long i = g_vpToolBarIL.indexOf(this);
    if (i >= 0)
        g_vpToolBarIL.at_remove(i);
    auto& shared = Shared().sets;
    shared.erase(std::remove(shared.begin(), shared.end(), this), shared.end());
}

void GToolBarIL::Register()
{
    g_vpToolBarIL.insert(this);
    if (!m_bPrivate)
        Shared().sets.push_back(this);
}

// A shared set deletes itself, so the caller must not touch it afterwards. A private one only
// frees its pictures and leaves the registry: the object lives on with its owner, but InitILList
// no longer finds it.
void GToolBarIL::Destroy()
{
    Free();
    if (!m_bPrivate)
    {
        delete this;
        return;
    }
    long i = g_vpToolBarIL.indexOf(this);
    if (i >= 0)
        g_vpToolBarIL.at_remove(i);
}

const GString& GToolBarIL::getString()
{
    if (m_nNameId)
    {
        HINSTANCE module = m_phModule ? *m_phModule : nullptr;
        if (module)
            m_sName.loadString(module, m_nNameId);
        else if (const char* text = AfxFindString(m_nNameId))
            m_sName = text;
        // Clearing the id makes the lookup happen once, whatever its outcome; later calls return
        // the stored name.
        m_nNameId = 0;
    }
    return m_sName;
}

// The set holds the address of a module handle, not its value, so it can be constructed before the
// handle is filled in. The value is fetched at each use until it is non-null, and then kept.
void GToolBarIL::ReadModule()
{
    if (!m_hModule && m_phModule)
        m_hModule = *m_phModule;
}

bool GToolBarIL::isImage(int index, HINSTANCE module, const char* folder)
{
    ReadModule();
    return GToolBarImages::isImage(index, module, folder);
}

void* GToolBarIL::getImageV(int index, HINSTANCE module, const char* folder, unsigned long mask)
{
    ReadModule();
    return GToolBarImages::getImageV(index, module, folder, mask);
}

// `title` may be a whole description, since SameTitle stops at the first ';'. Inserting at the
// front puts sets registered later before earlier ones, which also decides ties in NearestImages.
void GToolBarIL::InitILList(const GString& title, GToolBarImagesList* list, int key)
{
    if (title.isEmpty() || !list)
        return;
    for (long i = 0; i < g_vpToolBarIL.getCount(); ++i)
    {
        GToolBarIL* set = g_vpToolBarIL.at(i);
        if (set->m_nKey != key || list->contains(set))
            continue;
        if (SameTitle(set->getString(), title))
            list->insertFront(set);
    }
}

// ---- text pool
// ------------------------------------------------------------------------------------------

int GStringPool::getIndexByString(const char* text) const
{
    // Null counts as the empty text, here and in add, so both use the same key.
    auto it = m_items.find(text ? text : "");
    return it == m_items.end() ? -1 : it->second;
}

const char* GStringPool::getStringByIndex(int index) const
{
    // The pool is keyed by text, so this direction is a linear search. The returned pointer
    // belongs to the pool's entry and is valid only as long as that entry.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->second == index)
            return it->first.c_str();
    return nullptr;
}

void GStringPool::add(const char* text, int index)
{
    m_items[text ? text : ""] = index;
}

// ---- the loader
// ---------------------------------------------------------------------------------------------

GToolBarLoader::GToolBarLoader(CToolBarCtrl* ctrl)
{
    setCtrl(ctrl);
}

GToolBarLoader::GToolBarLoader(GToolBar* bar)
{
    if (bar)
    {
        m_pToolBar = bar;
        m_pWnd = bar;
        m_pCtrl = bar->getCtrl();
    }
}

GToolBarLoader::~GToolBarLoader()
{
    // The list points to the resource's pictures but does not own them, so they are deleted on
    // their own, after the list.
    delete m_pImagesList;
    delete m_pResourceImages;
}

void GToolBarLoader::setCtrl(CToolBarCtrl* ctrl)
{
    // The control can be set only once; later calls and null are ignored.
    if (m_pCtrl || !ctrl)
        return;
    m_pCtrl = ctrl;
    m_pWnd = ctrl;
    if (ctrl->IsKindOf(RUNTIME_CLASS(GToolBarCtrl)))
        m_pToolBarCtrl = static_cast<GToolBarCtrl*>(ctrl);
}

HWND GToolBarLoader::getWindow() const
{
    return m_pWnd ? m_pWnd->m_hWnd : nullptr;
}

LRESULT GToolBarLoader::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Without a window the answer is 0, which callers read as "no image list" or "no buttons".
    HWND hwnd = getWindow();
    return hwnd ? ::SendMessageA(hwnd, message, wParam, lParam) : 0;
}

void GToolBarLoader::setSizes(SIZE image, SIZE button)
{
    m_sizeImage = image;
    // A button width of 0 means "derive it": an image of 16 x 16 gives a button of 24 x 24.
    m_sizeButton = button.cx == 0 ? SIZE{image.cx + 8, image.cy + 8} : button;
}

void GToolBarLoader::setImagePath(const char* folder)
{
    g_imagePath = folder;
}

const GString& GToolBarLoader::getImagePath()
{
    return g_imagePath;
}

int GToolBarLoader::LoadToolBar(const GString& description)
{
    return LoadToolBar(g_hGuiModule, description, 0);
}

// An id of 0 stands for an empty description, which leaves the work to the resource. An id whose
// text cannot be found ends the load before the bar is touched.
int GToolBarLoader::LoadToolBar(HINSTANCE module, unsigned descriptionId, unsigned resourceId)
{
    GString description;
    if (descriptionId)
    {
        if (module)
        {
            if (!description.loadString(module, descriptionId))
                return 0;
        }
        else if (const char* text = AfxFindString(descriptionId))
            description = text;
        else
            return 0;
    }
    return LoadToolBar(module, description, resourceId);
}

int GToolBarLoader::LoadToolBar(HINSTANCE module, const GString& description, unsigned resourceId)
{
    // 1. The command ids of the tool-bar resource.
    std::vector<unsigned> ids;
    int bitmapWidth = 0, bitmapHeight = 0;
    if (resourceId && !ReadToolBarResource(module, resourceId, ids, bitmapWidth, bitmapHeight))
        return 0;

    // 2. Title and items.
    std::vector<char> copy(description.c_str(), description.c_str() + description.length() + 1);
    // splitString writes zeros into its text, hence the copy. The title and items point into that
    // copy, which must live until the end of the load. 256 pieces are the title and up to 255
    // items.
    char* pieces[256];
    int pieceCount = splitString(copy.data(), ';', pieces, 256);
    const char* title = pieceCount > 0 ? pieces[0] : nullptr;
    char** items = pieceCount > 1 ? pieces + 1 : nullptr;
    int itemCount = pieceCount > 1 ? pieceCount - 1 : 0;

    // 3. Image sources.
    GToolBarImagesList* list = nullptr;
    GToolBarImages* resourceImages = nullptr;
    bool ownList = false;
    // A reload uses the sources the loader already owns. `ownList` stays false, so dropTemporaries
    // leaves them alone on every way out.
    if (m_bReloading)
        list = m_pImagesList;
    else if (!ids.empty() || !description.isEmpty())
    {
        list = new GToolBarImagesList(module, getImagePath());
        ownList = true;
        GToolBarIL::InitILList(description, list, 0);
        if (!ids.empty())
        {
            resourceImages = new GToolBarImages(bitmapWidth, bitmapHeight, module, resourceId);
            list->append(resourceImages);
        }
    }
    auto dropTemporaries = [&]()
    {
        if (ownList)
        {
            // Frees only what this call created. Once the members have taken the list over,
            // `ownList` is false and this does nothing.
            delete list;
            delete resourceImages;
        }
    };

    // 4. Nothing to build.
    if (!m_pCtrl || !getWindow() || (ids.empty() && itemCount == 0))
    {
        dropTemporaries();
        return 0;
    }

    // 5. The source nearest the bar's image width.
    GToolBarImages* source = list ? NearestImages(*list, int(m_sizeImage.cx)) : nullptr;

    // 6. Buttons and image lists.
    TGVector<TBBUTTON> buttons;
    TGVector<GString> texts;
    CImageList* lists[3] = {nullptr, nullptr, nullptr};
    int result =
        BuildToolBar(ids.data(), int(ids.size()), items, itemCount, source, buttons, texts, lists);
    if (result)
    {
        HWND hwnd = getWindow();
        if (m_bImagesOnly)
        {
            // 7. Only the pictures change.
            Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(m_sizeImage.cx, m_sizeImage.cy));
            Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
            ReplaceImageLists(lists, true);
            Send(TB_AUTOSIZE);
            OnToolBarResized();
            Send(kToolBarImagesReloaded);
        }
        else
        {
            // 8. The whole bar.
            UnloadToolBar();
            // UnloadToolBar has just run. Outside a reload it cleared the kept module, resource
            // id, description and sources, which is why they are stored only further down.
            Send(kToolBarBeforeLoad);
            ::SetWindowTextA(hwnd, title && *title ? title : "Toolbar");
            Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(m_sizeImage.cx, m_sizeImage.cy));
            Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
            if (::GetWindowLongA(hwnd, GWL_STYLE) & TBSTYLE_LIST)
            {
                Send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
                // Turns each button's index into `texts` into an index of the control's own
                // strings. It has to come before the buttons are added, because adding them hands
                // those indices to the control.
                AddStringList(texts, buttons);
            }
            if (buttons.count() > 0)
                Send(TB_ADDBUTTONS, WPARAM(buttons.count()), LPARAM(buttons.data()));
            ReplaceImageLists(lists, true);
            m_hModule = module;
            m_nResourceId = resourceId;
            m_sToolBarString = description;
            if (ownList)
            {
                delete m_pImagesList;
                delete m_pResourceImages;
                m_pImagesList = list;
                m_pResourceImages = resourceImages;
                ownList = false;
            }
            Send(TB_AUTOSIZE);
            OnToolBarLoaded();
            Send(kToolBarLoaded);
        }
        // 9. The bar's delayed re-layout.
        ::SetTimer(hwnd, kToolBarRelayout, 500, RelayoutTimer);
    }
    // 10. What was not taken over.
    for (CImageList*& l : lists)
    {
        // After a successful build ReplaceImageLists has already nulled these entries; they are
        // still set only when the build failed.
        delete l;
        l = nullptr;
    }
    dropTemporaries();
    return result;
}

// Makes buttons from the ids alone; the items and texts are not read. An id of 0 is a separator
// and uses up no picture: ids 100, 0, 200 get pictures 0 and 1 for the two real buttons. The build
// succeeds only if the normal list holds a picture for each of them, here at least 2.
int GToolBarLoader::BuildToolBar(unsigned* ids, int idCount, char**, int, GToolBarImages* images,
                                 TGVector<TBBUTTON>& buttons, TGVector<GString>&,
                                 CImageList* lists[3])
{
    for (int state = 0; state < 3; ++state)
        lists[state] = CreateImageList(state, images, idCount, true);
    int image = 0, plain = 0;
    for (int i = 0; i < idCount; ++i)
    {
        TBBUTTON b{};
        b.idCommand = int(ids[i]);
        b.fsState = TBSTATE_ENABLED;
        b.iString = -1;
        if (ids[i] == 0)
        {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = 0;
        }
        else
        {
            b.fsStyle = TBSTYLE_BUTTON;
            b.iBitmap = image++;
            ++plain;
        }
        buttons.append(b);
    }
    return lists[0] && lists[0]->GetImageCount() >= plain ? 1 : 0;
}

// With `copy`, the source's pictures are copied as icons into a new list of the bar's image size,
// and the source keeps its own. Without it, the list is empty with room for `count`. The result is
// null if there is nothing to hold or the given source lacks this state. No source at all still
// gives an empty list, which BuildToolBar then finds too short for any real button.
CImageList* GToolBarLoader::CreateImageList(int state, GToolBarImages* images, int count, bool copy)
{
    HIMAGELIST picture = images ? static_cast<HIMAGELIST>(images->getHandle(state)) : nullptr;
    int n = picture ? ImageList_GetImageCount(picture) : 0;
    if (copy)
        count = std::max(count, n);
    if (count <= 0 || (images && !picture))
        return nullptr;
    auto* list = new CImageList;
    if (!list->Create(int(m_sizeImage.cx), int(m_sizeImage.cy), ILC_COLOR24 | ILC_MASK, 0, count))
    {
        delete list;
        return nullptr;
    }
    if (copy)
        for (int i = 0; i < n; ++i)
        {
            HICON icon = ImageList_GetIcon(picture, i, ILD_NORMAL);
            if (!icon)
                continue;
            list->Add(icon);
            ::DestroyIcon(icon);
        }
    return list;
}

// Hands the lists to the control and returns a bit for each one set: 1 normal, 2 hot, 4 disabled.
// The entries of `lists` are null afterwards.
int GToolBarLoader::ReplaceImageLists(CImageList* lists[3], bool take)
{
    static const UINT getters[3] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
    static const UINT setters[3] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
    // The old handles must be read before the setters run. They are destroyed at the end, when the
    // control no longer uses them.
    HIMAGELIST old[3];
    for (int i = 0; i < 3; ++i)
        old[i] = reinterpret_cast<HIMAGELIST>(Send(getters[i]));
    // Read before the loop, which deletes lists[0] in its first round.
    int n = lists[0] ? lists[0]->GetImageCount() : -1;
    int result = 0;
    for (int i = 0; i < 3; ++i)
    {
        CImageList* list = lists[i];
        // A hot or disabled list counts only if it matches the normal one picture for picture.
        // With 5, 5 and 3 pictures the result is 1 | 2 = 3 and the disabled list is cleared.
        bool use = list && n > 0 && (i == 0 || list->GetImageCount() == n);
        if (use)
        {
            // Detach leaves the CImageList without a handle, so deleting it below does not destroy
            // the list the control now uses.
            Send(setters[i], 0, LPARAM(list->Detach()));
            result |= 1 << i;
        }
        else
            Send(setters[i], 0, 0);
        delete list;
        lists[i] = nullptr;
    }
    for (HIMAGELIST list : old)
        if (list)
            ImageList_Destroy(list);
    (void)take; // the lists are the control's now, or gone
    return result;
}

int GToolBarLoader::AddStringList(TGVector<GString>& texts, TGVector<TBBUTTON>& buttons)
{
    auto addText = [&](const char* text)
    {
        // TB_ADDSTRING expects a list of strings closed by a second zero. At most 254 characters
        // go into the 256 zeroed bytes, so two zeros always remain; longer texts are cut.
        char buffer[256] = {};
        std::strncpy(buffer, text, 254);
        return int(Send(TB_ADDSTRINGA, 0, LPARAM(buffer)));
    };
    // The control cannot drop single strings, so the pool outlives unloading and known texts get
    // their old index again. The empty text goes in first, to take index 0 in a control that has
    // no strings yet.
    if (m_pool.isEmpty())
    {
        int index = addText("");
        if (index >= 0)
            m_pool.add("", index);
    }
    int counted = 0;
    for (long i = 0; i < buttons.count(); ++i)
    {
        TBBUTTON& b = buttons[i];
        if (b.iString < 0 || b.iString >= texts.count())
        {
            // A button without a text of its own points to string 0, the empty text.
            b.iString = 0;
            continue;
        }
        ++counted;
        const GString& text = texts[long(b.iString)];
        int index = m_pool.getIndexByString(text);
        if (index < 0)
        {
            index = addText(text);
            if (index >= 0)
                m_pool.add(text, index);
        }
        b.iString = index;
    }
    // Counts the buttons with a text of their own, not the strings newly added.
    return counted;
}

// The messages before and after let the window react while the buttons still exist and again once
// they are gone.
void GToolBarLoader::UnloadToolBar()
{
    HWND hwnd = getWindow();
    if (hwnd)
    {
        Send(kToolBarBeforeUnload);
        ::SetWindowTextA(hwnd, "Toolbar");
        // Deleting index 0 moves the rest down, so the count is taken once and the first button is
        // removed that many times.
        for (int n = int(Send(TB_BUTTONCOUNT)); n > 0; --n)
            Send(TB_DELETEBUTTON, 0);
        static const UINT getters[3] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST,
                                        TB_GETDISABLEDIMAGELIST};
        static const UINT setters[3] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST,
                                        TB_SETDISABLEDIMAGELIST};
        for (int i = 0; i < 3; ++i)
        {
            auto list = reinterpret_cast<HIMAGELIST>(Send(getters[i]));
            // The control lets go of the list before it is destroyed, so it never holds a dead
            // handle.
            Send(setters[i], 0, 0);
            if (list)
                ImageList_Destroy(list);
        }
    }
    // During a reload LoadToolBar is still working with this very source list and its pictures, so
    // they and the kept description have to survive.
    if (!m_bReloading)
    {
        delete m_pImagesList;
        delete m_pResourceImages;
        m_pImagesList = nullptr;
        m_pResourceImages = nullptr;
        m_hModule = nullptr;
        m_nResourceId = 0;
        m_sToolBarString.clear();
    }
    if (hwnd)
        Send(kToolBarUnloaded);
}

int GToolBarLoader::ReloadToolBar(bool imagesOnly)
{
    m_bImagesOnly = imagesOnly;
    m_bReloading = true;
    // A local copy, because LoadToolBar takes a reference and assigns m_sToolBarString while it
    // runs.
    GString description = m_sToolBarString;
    int result = LoadToolBar(m_hModule, description, m_nResourceId);
    m_bImagesOnly = false;
    m_bReloading = false;
    return result;
}

// ---- description items
// -----------------------------------------------------------------------------------

std::vector<std::string> GToolBarLoader::Pieces() const
{
    // Piece 0 is the title, so item i is piece i + 1 in all the methods below. A closing ';' adds
    // no piece: "T;a;b;" gives T, a, b.
    std::vector<char> copy(m_sToolBarString.c_str(),
                           m_sToolBarString.c_str() + m_sToolBarString.length() + 1);
    char* pieces[256];
    int n = splitString(copy.data(), ';', pieces, 256);
    return std::vector<std::string>(pieces, pieces + n);
}

// Each piece gets a ';' after it, the last one too. Pieces drops that final one again, so
// splitting and rebuilding can be repeated without the items changing.
void GToolBarLoader::Rebuild(const std::vector<std::string>& pieces)
{
    GString text;
    for (const std::string& piece : pieces)
    {
        text += piece.c_str();
        text += ';';
    }
    m_sToolBarString = text;
}

int GToolBarLoader::getStringCount(bool skipSpecial) const
{
    std::vector<std::string> pieces = Pieces();
    int count = 0;
    // Starts after the title. For "T;open;;12;save" the count is 4, or 2 with `skipSpecial`, which
    // passes over empty items and those that begin with a digit.
    for (size_t i = 1; i < pieces.size(); ++i)
        if (!skipSpecial || (!pieces[i].empty() && !(pieces[i][0] >= '0' && pieces[i][0] <= '9')))
            ++count;
    return count;
}

GString GToolBarLoader::getStringItem(int index) const
{
    std::vector<std::string> pieces = Pieces();
    if (index < 0 || size_t(index) + 1 >= pieces.size())
        return GString();
    return GString(pieces[size_t(index) + 1]);
}

// Inserting accepts index 0 up to the count, where it appends; replacing needs an existing item.
// Other indices change no item. A ';' inside `text` splits it into several items at the next
// reading.
void GToolBarLoader::insertStringItem(int index, const GString& text, bool replace)
{
    std::vector<std::string> pieces = Pieces();
    // An empty description has no pieces at all; a blank title keeps the new item from landing in
    // the title's place.
    if (pieces.empty())
        pieces.emplace_back();
    int count = int(pieces.size()) - 1;
    if (index >= 0)
    {
        if (replace && index < count)
            pieces[size_t(index) + 1] = text.str();
        else if (!replace && index <= count)
            pieces.insert(pieces.begin() + index + 1, text.str());
    }
    Rebuild(pieces);
}

void GToolBarLoader::removeStringItem(int index)
{
    std::vector<std::string> pieces = Pieces();
    if (index >= 0 && size_t(index) + 1 < pieces.size())
        pieces.erase(pieces.begin() + index + 1);
    Rebuild(pieces);
}

void GToolBarLoader::moveStringItem(int from, int to)
{
    std::vector<std::string> pieces = Pieces();
    if (from >= 0 && size_t(from) + 1 < pieces.size())
    {
        std::string item = pieces[size_t(from) + 1];
        pieces.erase(pieces.begin() + from + 1);
        int count = int(pieces.size()) - 1;
        // `to` is a position among the items left after the removal. With a, b, c, moving 0 to 2
        // leaves b, c and gives b, c, a; a larger target also ends up last.
        to = std::clamp(to, 0, count);
        pieces.insert(pieces.begin() + to + 1, item);
    }
    Rebuild(pieces);
}

// Cuts the text in place, so the pieces live only as long as the caller's buffer. "a;;b;" gives
// "a", "" and "b": empty pieces in the middle count, one after a closing separator does not.
int GToolBarLoader::splitString(char* text, char separator, char** pieces, int max)
{
    if (!text || !*text || !pieces || max <= 0)
        return 0;
    int n = 0;
    pieces[n++] = text;
    for (char* p = text; *p; ++p)
    {
        if (*p != separator)
            continue;
        // Leaving before the separator is overwritten keeps the whole rest of the text, separators
        // included, in the last piece.
        if (n >= max)
            break;
        *p = 0;
        if (!p[1])
            break;
        pieces[n++] = p + 1;
    }
    return n;
}

// Here the separators are used one after the other, each once, and the text ends at the first line
// break. With ",;" the text "a,b;c" gives a, b, c, but "a;b" stays whole because the search stops
// at the missing ','. Unlike the other overload, a separator at the end does yield an empty last
// piece.
int GToolBarLoader::splitString(char* text, const char* separators, char** pieces, int max)
{
    if (!text || !pieces || max <= 0)
        return 0;
    if (char* end = std::strpbrk(text, "\r\n"))
        *end = 0;
    if (!*text)
        return 0;
    int n = 0;
    pieces[n++] = text;
    char* p = text;
    for (const char* s = separators; s && *s && n < max; ++s)
    {
        char* q = std::strchr(p, *s);
        if (!q)
            break;
        *q = 0;
        pieces[n++] = q + 1;
        p = q + 1;
    }
    return n;
}
