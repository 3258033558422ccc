// CommObject: the application's one link object. A scene object ("Lodestar
// Liaison", saved as a plain scene object) and the application's client of
// the link server at once: it answers the hosts' object lists and objects
// as description trees, builds scene objects from the descriptions hosts
// send, removes objects and takes their animation, and sends the objects
// that came from a host back to it as key frames when the user changes
// them in animation mode.
//
// Names on the link: an object is known by its label, or without one by
// its class's user name. Only cameras, lights, meshes and plain objects
// take part; every other object (groups, the scene root) is transparent, its
// children standing under its nearest linkable ancestor. A name list is the
// path of such names from the top of the scene; the first match in
// depth-first order wins.
//
// The dispatch window brings the hosts' scene requests to the GUI thread,
// Set Animation included; renderings and shadows run on the link client's
// reader thread and hand the view-port work to the GUI thread.
#pragma once

#include "hostlink/linkobject/CommMRV.h"
#include "scene3d/G3D_Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class CommFilter;
class GeneralCommand;
class HostShadows;
class RenderableMesh;
class UniformLightSource3D;
class WorldViewPort;
class Z_Buffer;

class CommObject : public G3D_Object, public CCommMRV
{
public:
    /// The object's label and the link's name of the application.
    static constexpr const char* kLabel = "Lodestar Liaison";
    static constexpr const char* kIdentifier = "mv4";

    CommObject();
    ~CommObject() override;
    CommObject(const CommObject&) = delete;
    CommObject& operator=(const CommObject&) = delete;

    /// The link object that lives now, or null.
    static CommObject* Current();

    virtual std::string client_application_name() const { return kIdentifier; }
    const std::string& identifier() const { return m_identifier; }

    // The hosts' requests (GUI thread).
    bool answer_get_object_list(comm::CSceneObjectNode& root) override;
    bool answer_get_object(const comm::CNameList& names, comm::CSceneObjectNode& node,
                           bool includeChildren, std::int32_t firstFrame,
                           std::int32_t lastFrame) override;
    bool answer_set_object(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                           bool create) override;
    bool answer_remove_object(const comm::CNameList& names) override;
    bool answer_set_animation(const comm::CSceneObjectNode& node) override;

    // Renderings and shadows for hosts (the reader thread). A request that
    // cannot be read answers 1 and leaves no filter, camera or frame behind.
    /// The largest picture side rendered for a host.
    static constexpr std::int32_t kLargestOutputSide = 32768;
    bool answer_render_zbuffer(const comm::CClientRenderParams& params,
                               comm::CZBuffer& buffer) override;
    bool answer_render_abuffer(const comm::CClientRenderParams& params,
                               comm::CABuffer& buffer) override;
    bool answer_render_shadow(const comm::CClientRenderParams& params,
                              std::vector<comm::CShadowProjParamSet>& sets) override;
    /// Renders the scene through a temporary camera of the host's view;
    /// throws comm::ESceneException for a view it cannot read.
    virtual bool render_for_host(bool setFrame);
    /// The host's maps of a render-type-1 request, on the lights of their
    /// names, for one rendering.
    virtual void build_shadow_collections(const comm::CClientRenderParams& params,
                                          HostShadows& shadows);
    /// The filter of the host rendering in progress is this one.
    bool host_filter_is(const CommFilter* filter) const;
    /// Whether the buffer is the picture of the host rendering's view port,
    /// not a map a shader renders for it (a mirror's, a cube's).
    bool is_host_picture(const Z_Buffer& buffer) const;
    /// The exchange of the rendered picture with the host's buffer (the
    /// renderer's thread).
    void exchange_with_host(Z_Buffer& picture);

    /// Messages the rendering for a host sends the dispatch window with the
    /// temporary camera as its argument: close its view-port frame, or
    /// open it anew and start rendering there.
    enum FrameMessageId : UINT
    {
        kCloseFrameMessage = 1034,
        kOpenFrameMessage = 1035,
    };
    LRESULT on_dispatch_message(HWND window, UINT message, WPARAM argument, LPARAM second) override;

    // Names.
    G3D_Object* find_by_path(const comm::CNameList& names) const;
    G3D_Object* find_by_link_name(const std::string& name) const;
    static bool is_linkable(G3D_Object* object);
    static std::string link_name_of(G3D_Object& object);
    /// The label begins with a link tag ("[lw] Cube").
    static bool is_host_object(G3D_Object* object);

    // Scene objects to descriptions.
    bool describe_tree(comm::CSceneObjectNode& node, comm::CSceneObjectNode* parentNode,
                       G3D_Object* object, G3D_Object* parentObject, bool includeChildren,
                       bool namesOnly, bool world);
    std::unique_ptr<comm::SceneObjectDesc> describe_camera(Camera& camera, G3D_Object* parent,
                                                           bool world, long first, long last);
    std::unique_ptr<comm::SceneObjectDesc> describe_light(UniformLightSource3D& light,
                                                          G3D_Object* parent, bool world,
                                                          long first, long last);
    std::unique_ptr<comm::SceneObjectDesc> describe_mesh(RenderableMesh& mesh, G3D_Object* parent,
                                                         bool world, long first, long last);
    std::unique_ptr<comm::SceneObjectDesc>
    describe_null_object(G3D_Object& object, G3D_Object* parent, bool world, long first, long last);

    // Descriptions to scene objects. Each throws comm::ESceneException for
    // a description it cannot read; nothing of the node is then changed.
    bool apply_node_tree(const comm::CNameList& names, const comm::CSceneObjectNode& node,
                         G3D_Object* parent, bool create);
    bool create_or_update_object(const comm::CSceneObjectNode& node, G3D_Object* existing,
                                 G3D_Object* parent, bool create);
    bool insert_created_objects(G3D_Object* object, G3D_Object* parent, G3D_Object* target);

    /// Sends the host object (a view target's camera or light for a target)
    /// as a key frame at the current frame; false when it could not be
    /// described or sent.
    bool send_key_frame(G3D_Object* object);

    G_DECLARE_META()

private:
    static void on_scene_object_changed(GCallBackReason reason, void* info, void* data);
    /// Tells the user on the status line and in the log, never in a box.
    static void Tell(const std::string& text);
    bool serve_host_rendering(const comm::CClientRenderParams& params, comm::CZBuffer* depth,
                              comm::CABuffer* coverage);
    void take_omni_sets(const comm::CShadowInfo& info, UniformLightSource3D& light,
                        HostShadows& shadows);
    void take_parallel_set(const comm::CShadowProjParamSet& set, UniformLightSource3D& light,
                           HostShadows& shadows);
    /// The coverage buffer of the host rendering in progress; none while no
    /// host renders into one.
    comm::CABuffer* m_coverage = nullptr;
    comm::CZBuffer* m_depth = nullptr;
    const comm::CClientRenderParams* m_params = nullptr;
    std::atomic<const CommFilter*> m_hostFilter{nullptr};
    /// The view port of the temporary camera's frame while it renders.
    std::atomic<WorldViewPort*> m_hostPort{nullptr};
    std::int32_t m_hostWidth = 0;
    std::int32_t m_hostHeight = 0;
    /// What stopped the exchange on the renderer's thread.
    std::string m_exchangeError;
    /// The object made or updated by the last create_or_update_object.
    G3D_Object* m_applied = nullptr;
    /// The insertions of the Set Object in progress, done as one step.
    GeneralCommand* m_insertions = nullptr;
    std::vector<G3D_Object*> m_newMeshes;
    std::string m_identifier = kIdentifier;
};
