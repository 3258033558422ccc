// Filling tool bars from descriptions and image lists: the three-state image
// lists of a bar, the image-list sets that modules register for bars of a
// title, the pool of button texts and the loader itself.
//
// A `GToolBarLoader` fills a bar from a description ("title;item;...") and a tool-bar resource:
// among the image-list sets registered under the title and the resource's bitmap it takes the one
// nearest the bar's image width (files before resources, the larger on a tie) and copies its
// images, scaled, into the bar's normal, hot and disabled lists (hot and disabled lists of another
// count are dropped); it keeps what it loaded for reloads, of the images only or of everything, and
// pools button texts so reloads add none.
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "base/TGVector.h"
#include "gui/toolbars/GIconHolder.h"
#include "platform/commctrl.h"

#include <map>
#include <string>
#include <vector>

class CImageList;
class CToolBarCtrl;
class CWnd;
class GToolBar;
class GToolBarCtrl;

/// Messages the loader sends to its control (wParam and lParam 0).
constexpr UINT kToolBarBeforeLoad = WM_USER + 101;
constexpr UINT kToolBarLoaded = WM_USER + 102;
constexpr UINT kToolBarBeforeUnload = WM_USER + 103;
constexpr UINT kToolBarUnloaded = WM_USER + 104;
constexpr UINT kToolBarImagesReloaded = WM_USER + 105;
constexpr UINT kToolBarRelayout = WM_USER + 106;
/// Posted by the application: reload the bar from its description.
constexpr UINT kToolBarReload = WM_USER + 107;

template <class H> class TTriImageHolder;

/// Three image lists of one bar (normal, hot, disabled), from resource
/// bitmaps or picture files cut in images of the holder's width.
template <> class TTriImageHolder<HIMAGELIST> : public GTriImageHolder
{
public:
    explicit TTriImageHolder(int width = 0) : GTriImageHolder(width) {}
    TTriImageHolder(int width, int height, unsigned id0, unsigned id1 = 0, unsigned id2 = 0)
        : GTriImageHolder(width, height, id0, id1, id2)
    {
    }
    TTriImageHolder(int width, int height, HINSTANCE module, unsigned id0, unsigned id1 = 0,
                    unsigned id2 = 0)
        : GTriImageHolder(width, height, module, id0, id1, id2)
    {
    }
    TTriImageHolder(int width, int height, const char* file0, const char* file1 = nullptr,
                    const char* file2 = nullptr)
        : GTriImageHolder(width, height, file0, file1, file2)
    {
    }
    TTriImageHolder(int width, int height, const char* folder, const char* file0, const char* file1,
                    const char* file2)
        : GTriImageHolder(width, height, folder, file0, file1, file2)
    {
    }
    /// Copies duplicate the loaded image lists.
    TTriImageHolder(const TTriImageHolder& other) : GTriImageHolder(0) { *this = other; }
    TTriImageHolder& operator=(const TTriImageHolder& other)
    {
        GTriImageHolder::operator=(other);
        return *this;
    }
    ~TTriImageHolder() override { Free(); }

    HIMAGELIST getImage(int index, HINSTANCE module = nullptr, const char* folder = nullptr,
                        unsigned long mask = kIconDefaultColor)
    {
        return static_cast<HIMAGELIST>(getImageV(index, module, folder, mask));
    }
    /// Takes over (or copies) an image list as the picture of a state.
    HIMAGELIST setImage(int index, HIMAGELIST list, bool copy)
    {
        return static_cast<HIMAGELIST>(setHandleV(index, list, copy));
    }

protected:
    void* LoadFromResource(HINSTANCE module, unsigned id, unsigned long mask,
                           unsigned type) override;
    void* LoadFromFile(const char* path, unsigned long mask, unsigned type) override;
    void FreeHandle(void* handle) override;
    void* CopyHandle(void* handle) override;
};

typedef TTriImageHolder<HIMAGELIST> GToolBarImages;

/// Image sources of one load (not owned) with the module and folder to
/// load them from.
template <class T> class TTriImageHolderList
{
public:
    TTriImageHolderList(HINSTANCE module = nullptr, const char* folder = nullptr)
        : m_hModule(module), m_sFolder(folder)
    {
    }
    int getCount() const { return int(m_items.size()); }
    T* at(int i) const { return m_items[size_t(i)]; }
    bool contains(const T* item) const
    {
        for (T* i : m_items)
            if (i == item)
                return true;
        return false;
    }
    void append(T* item) { m_items.push_back(item); }
    void insertFront(T* item) { m_items.insert(m_items.begin(), item); }
    HINSTANCE getModule() const { return m_hModule; }
    const GString& getFolder() const { return m_sFolder; }

private:
    std::vector<T*> m_items;
    HINSTANCE m_hModule;
    GString m_sFolder;
};

typedef TTriImageHolderList<GToolBarImages> GToolBarImagesList;

/// Image lists that a module registers for the tool bars of one title.
class GToolBarIL : public GToolBarImages
{
public:
    /// The name is string `nameId` of `*module` (loaded on first request).
    GToolBarIL(HINSTANCE* module, unsigned nameId, GToolBarImages images, bool isPrivate = false,
               int key = 0);
    GToolBarIL(HINSTANCE* module, const GString& name, GToolBarImages images,
               bool isPrivate = false, int key = 0);
    GToolBarIL(const GToolBarIL& other);
    GToolBarIL& operator=(const GToolBarIL& other);
    ~GToolBarIL() override;

    /// Releases the image lists; a shared set is deleted, a private one
    /// only leaves the registry.
    void Destroy();
    const GString& getString();
    bool isPrivate() const { return m_bPrivate; }
    int getKey() const { return m_nKey; }

    bool isImage(int index, HINSTANCE module, const char* folder) override;
    void* getImageV(int index, HINSTANCE module, const char* folder,
                    unsigned long mask = kIconDefaultColor) override;

    /// Puts every registered set of `key` named like the title (the first
    /// piece of a description) at the front of the list.
    static void InitILList(const GString& title, GToolBarImagesList* list, int key);

    /// Every live set.
    static TGCollection<GToolBarIL> g_vpToolBarIL;

private:
    void Register();
    void ReadModule();

    HINSTANCE* m_phModule = nullptr;
    unsigned m_nNameId = 0;
    GString m_sName;
    bool m_bPrivate = false;
    int m_nKey = 0;
};

/// Texts of tool-bar buttons and their indices in the control's text list.
class GStringPool
{
public:
    GStringPool() = default;
    /// -1 when absent.
    int getIndexByString(const char* text) const;
    /// Null when absent.
    const char* getStringByIndex(int index) const;
    void add(const char* text, int index);
    int getCount() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }

private:
    std::map<std::string, int> m_items;
};

class GToolBarLoader
{
public:
    explicit GToolBarLoader(CToolBarCtrl* ctrl);
    explicit GToolBarLoader(GToolBar* bar);
    GToolBarLoader(const GToolBarLoader&) = delete;
    GToolBarLoader& operator=(const GToolBarLoader&) = delete;
    virtual ~GToolBarLoader();

    /// Binds the control when none is bound yet.
    void setCtrl(CToolBarCtrl* ctrl);
    CToolBarCtrl* getCtrl() const { return m_pCtrl; }
    GToolBar* getToolBar() const { return m_pToolBar; }
    GToolBarCtrl* getToolBarCtrl() const { return m_pToolBarCtrl; }
    HWND getWindow() const;

    /// A button width of 0 makes the buttons 8 pixels larger than the images.
    void setSizes(SIZE image, SIZE button);
    SIZE getImageSize() const { return m_sizeImage; }
    SIZE getButtonSize() const { return m_sizeButton; }
    static void setImagePath(const char* folder);
    static const GString& getImagePath();

    HINSTANCE getModule() const { return m_hModule; }
    unsigned getResourceId() const { return m_nResourceId; }
    const GString& getToolBarString() const { return m_sToolBarString; }
    void setToolBarString(const GString& description) { m_sToolBarString = description; }
    GStringPool& getStringPool() { return m_pool; }

    /// A description with the GUI library as the module and no resource.
    int LoadToolBar(const GString& description);
    /// The description is string `descriptionId` (0: empty) of the module,
    /// or found through the framework's resource search without one.
    int LoadToolBar(HINSTANCE module, unsigned descriptionId, unsigned resourceId);
    virtual int LoadToolBar(HINSTANCE module, const GString& description, unsigned resourceId);
    /// Loads the stored description again (only the images with `imagesOnly`).
    int ReloadToolBar(bool imagesOnly);
    virtual void UnloadToolBar();

    /// Editing of the description's items (item 0 follows the title).
    int getStringCount(bool skipSpecial) const;
    GString getStringItem(int index) const;
    void insertStringItem(int index, const GString& text, bool replace);
    void removeStringItem(int index);
    void moveStringItem(int from, int to);

    /// Cut `text` in place at `separator`; returns the number of pieces.
    static int splitString(char* text, char separator, char** pieces, int max);
    /// Cut at each of `separators` in turn, once each; a line end ends the text.
    static int splitString(char* text, const char* separators, char** pieces, int max);

protected:
    virtual int BuildToolBar(unsigned* ids, int idCount, char** items, int itemCount,
                             GToolBarImages* images, TGVector<TBBUTTON>& buttons,
                             TGVector<GString>& texts, CImageList* lists[3]);
    virtual void OnToolBarResized() {}
    virtual void OnToolBarLoaded() {}

    CImageList* CreateImageList(int state, GToolBarImages* images, int count, bool copy);
    /// Gives the lists to the control; bit 1 normal, 2 hot, 4 disabled set.
    int ReplaceImageLists(CImageList* lists[3], bool take);
    int AddStringList(TGVector<GString>& texts, TGVector<TBBUTTON>& buttons);

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    /// The items of the stored description (title first).
    std::vector<std::string> Pieces() const;
    void Rebuild(const std::vector<std::string>& pieces);

    CToolBarCtrl* m_pCtrl = nullptr;
    GToolBar* m_pToolBar = nullptr;
    GToolBarCtrl* m_pToolBarCtrl = nullptr;
    CWnd* m_pWnd = nullptr;
    GStringPool m_pool;
    HINSTANCE m_hModule = nullptr;
    unsigned m_nResourceId = 0;
    GString m_sToolBarString;
    GToolBarImagesList* m_pImagesList = nullptr;
    GToolBarImages* m_pResourceImages = nullptr;
    bool m_bImagesOnly = false;
    bool m_bReloading = false;
    SIZE m_sizeImage{16, 15};
    SIZE m_sizeButton{24, 22};
};
