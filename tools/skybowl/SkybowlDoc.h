// CSkybowlDoc: the cube panorama opened from one of its face pictures, with
// the following frames of a numbered sequence, and the frame shown.
#pragma once

#include "base/GFile.h"
#include "platform/mfc/afxwin.h"

#include <memory>
#include <vector>

class CubeFrame;

class CSkybowlDoc : public CDocument
{
    DECLARE_DYNCREATE(CSkybowlDoc)
public:
    CSkybowlDoc();
    ~CSkybowlDoc() override;

    /// Loads the six faces of the picture's frame, then the frames that
    /// follow it; a missing face is said in a message box. Opened either way.
    BOOL OnOpenDocument(LPCSTR path) override;
    void DeleteContents() override;

    /// Loads frame after frame of the sequence while they are complete.
    virtual void load_following_frames(const GFile& path);
    /// With animate set, the next frame of the loaded ones becomes current.
    virtual void advance_animation();

    CubeFrame* current_frame() const { return m_current; }
    int frame_count() const { return int(m_frames.size()); }
    /// The index of the current frame, -1 without one.
    int current_index() const;

    GFile m_path;
    /// Cleared by Escape: no further frame is loaded.
    bool m_keepLoading = false;
    bool m_animate = false;

private:
    /// The six faces of `number` (CubeEnvironmentIO::kNoFrame: none) of the
    /// base name; null when one did not load.
    static std::unique_ptr<CubeFrame> load_frame(const GFile& base, int number);
    /// The view of the document, rendered and drawn.
    void show_frame();

    CubeFrame* m_current = nullptr;
    std::vector<std::unique_ptr<CubeFrame>> m_frames;
};
