// The pages of the cloud plug-in: a cloud's stock object pages, its options
// (its puff tree), drift and contrast, the clouds shader's page, and the pages of cloud contents
// (the placement page of the array or clusters, the prototype's shader and options, and the drift
// of all its clouds). Each page is a table of its fields, their ranges and conversions; the
// handlers bind them to their object.
//
// A cloud's editor `G3DCloudEditorHandler` (registered for `G3DCloud`: the stock renderable-object
// pages with the shader's, then "Cloud options" and "Cloud drift", `G3DCloudBlowingHandler` on the
// application's drift page `CCloudsBlowingDialog` (dialog 14067, `app/nature/`) in degrees, its
// deformation fields disabled, menu 14115); the contents' size, distribution and shadow pages come
// with the stock contents pages.
#pragma once

#include "app/controls/TablePages.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/shader_nodes/ShaderHandlers.h"

#include <vector>

/// A table page created from a dialog of the plug-in.
#define CLOUDFORM_DECLARE_PAGE(Class)                                                              \
    class Class : public TablePEPage                                                               \
    {                                                                                              \
        DECLARE_DYNAMIC(Class)                                                                     \
        DECLARE_MESSAGE_MAP()                                                                      \
    public:                                                                                        \
        explicit Class(CWnd* parent);                                                              \
        static PageTable& Table();                                                                 \
        static PEPage* Make(CWnd* parent);                                                         \
    };

/// "Cloud options": clusters (0 to 100), spreads, seed, details (0 to 3),
/// details density (1 to 100).
CLOUDFORM_DECLARE_PAGE(CloudOptionsPage)
/// The most and least contrast of a cloud's puffs.
CLOUDFORM_DECLARE_PAGE(CloudContrastPage)
/// "Cloud shader": texture, photometry, colour and border blur.
CLOUDFORM_DECLARE_PAGE(CloudShaderPage)
/// "Clouds drift": the prototype's azimuth in degrees (0 to 360), the
/// least and most speed of the seeded clouds (0 to 100000).
CLOUDFORM_DECLARE_PAGE(CloudsDriftPage)

/// The editor of a cloud: the stock pages of a renderable object (with its
/// shader's), then "Cloud options" and "Cloud drift".
class G3DCloudEditorHandler : public RenderableObjectEditorHandler
{
public:
    /// Clouds only.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Edits a cloud on "Cloud options".
class G3DCloudHandler : public TableEditorHandler
{
public:
    /// Clouds only.
    void set_object(GObject* object) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

/// "Cloud drift" of a cloud, on the application's drift page: the azimuth
/// in degrees and the velocity; a cloud does not deform, so that part of
/// the page is disabled.
class G3DCloudBlowingHandler : public TableEditorHandler
{
public:
    /// Clouds only.
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    unsigned get_menu_idr() override;
    /// 0 switches the drift over; any other mode only asks. 1 when the
    /// drift is off.
    int turn_off(int mode) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

/// Edits a cloud's contrast range; reached by class name only.
class GCloudformClustersHandler : public TableEditorHandler
{
public:
    void set_object(GObject* object) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

/// Edits a clouds shader on "Cloud shader".
class CloudsShaderEditorHandler : public ShaderEditorHandler, public PageTableBinder
{
public:
    /// Clouds shaders only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

/// "Clouds drift" of a cloud contents: without a prototype the azimuth
/// shows 0 and is not stored, and the drift counts as off.
class G3DCloudContentsBlowingHandler : public TableEditorHandler
{
public:
    void set_object(GObject* object) override;
    unsigned get_menu_idr() override;
    /// 0 switches the prototype's drift over; any other mode only asks.
    /// 1 when the drift is off.
    int turn_off(int mode) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

/// The pages of a cloud contents: with a prototype its shader's and its
/// options, then always the clouds' drift.
class CloudContentsEditorHandler : public ContentsEditorHandler
{
public:
    /// Cloud contents only.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The array page first.
class CloudsArrayEditorHandler : public CloudContentsEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The clusters page first.
class CloudsClustersEditorHandler : public CloudContentsEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
