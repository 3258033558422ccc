// The document of an L-system source: the text lives in the edit control of
// its first view; the document keeps where the source lives and the error
// record of its last failed build.
#pragma once

#include "base/GObjectPlace.h"
#include "base/GString.h"

class GObject;
#include "platform/mfc/afxdoc.h"

#include <vector>

class CLSystemSource : public CDocument
{
    DECLARE_DYNCREATE(CLSystemSource)
    DECLARE_MESSAGE_MAP()
public:
    CLSystemSource();
    ~CLSystemSource() override;

    /// Every open source, in order of creation.
    static std::vector<CLSystemSource*> all_lsystem_sources;
    /// The open source at a position of the list, null outside it.
    static CLSystemSource* at(int index);
    /// Saves every other open source, from the last opened to the first.
    static void save_all_sources_except(CLSystemSource* kept);

    /// The source that holds the text of a place: this one for a place that
    /// names nothing (or nothing that exists), an open source of that place,
    /// else a new window opened on it (null when that fails).
    CLSystemSource* get_document_for(const GObjectPlace& where);
    CView* getFirstView() const;
    /// The text of the first view; false when that is no source view.
    bool get_source(CString& text) const;
    /// Saves the source where it belongs, asking for a file when it has
    /// none; true on success (an unchanged source is not written again).
    bool save_source();
    /// Saves and builds the source through the target its text names: 1
    /// built (what it built inserted into the scene as one undoable step),
    /// 0 failed (the error record filled when the build failed), 1 also
    /// after the warning when the source could not be saved.
    int compile();
    /// A scene object a build produced enters the scene as one undoable
    /// step; anything else is left alone.
    static void InsertBuilt(GObject* output);

    /// The text of the first view, byte for byte.
    void Serialize(CArchive& ar) override;
    /// A file as the framework writes it; a library place gets a raw source
    /// or the object the source's target makes to store.
    BOOL OnSaveDocument(LPCSTR path) override;
    /// A modified library source asks whether to save it to the library.
    BOOL SaveModified() override;
    BOOL CanCloseFrame(CFrameWnd* frame) override;

    GObjectPlace place;
    int error_position = -1;
    int error_line = -1;
    GString error_token;
    GString error_message;
    GObjectPlace error_place;
};
