// A view request: the values of one picture of a view, made once by what
// asks for the picture and handed down as one value. A camera makes one for
// each part and field of a frame (Camera::frame_request), a view port one
// for its own view; the view port takes its projection from it
// (WorldViewPort::show_owner_view), its rendering hands it to the fork
// (GForkRendering::set_view), and the fork cuts its view into the strips'.
// Nothing else carries these values from the camera to the strips, so no
// one holds them in temporary state on the way.
#pragma once

#include "math/ViewportRecords.h"
#include "render/FieldRenderingInfo.h"

struct ViewRequest
{
    /// What the picture's renderers see: the whole view, or one part of a
    /// picture made in parts, with the part's raster.
    ProjectorInfo view;
    /// The whole picture that the view is a window of (the view itself
    /// when the picture is made whole).
    ProjectorInfo whole;
    /// The rows drawn: both fields, or one field of an interlaced frame.
    GFieldRenderingInfo field{GFieldRenderingInfo::BothFields, 1};
    /// The picture is made for files only: no window shows it while it
    /// renders, so its rendering marks nothing for a window.
    bool off_screen = false;
    /// The picture renders on threads of its own even when it is asked for
    /// on the window's thread.
    bool background = false;

    /// A picture made whole.
    static ViewRequest Whole(const ProjectorInfo& view, const GFieldRenderingInfo& field)
    {
        ViewRequest r;
        r.view = view;
        r.whole = view;
        r.field = field;
        return r;
    }
};
