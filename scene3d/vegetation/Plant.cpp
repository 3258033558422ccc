/*
 * Gives a cell tree its materials and puts them to work in streaming, in shading and in the OpenGL
 * preview. Reading takes the tree's block, then the plant's own, and then computes the box and
 * prepares the cells, which may add materials. For shading, collect_objects_for_draw prepares the
 * cells and settles the queue kind; begin_render and end_render then bracket the drawing. The
 * preview shows either one flip board or the cells with a texture per table entry. The code works
 * on `materials`, which holds the plant's own table or a lender's, so its ownership changes in
 * set_materials and lend_materials alone.
 */
#include "scene3d/vegetation/Plant.h"

#include "base/GException.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/OpenGLRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/viewbase/GForkRendering.h"

G3D_IMPLEMENT_ANIMATABLE_META(Plant, CellTree, &::GDefaultBuilder<Plant>)

namespace
{
// The class of the cells that make a plant an X-plant (by name: the cell
// kinds live above this room's foundations).
constexpr const char* kJumpCellClass = "JumpCell";
// The side of the plain texture a material without a picture gets.
constexpr int kPlainSide = 2;
const RGB_Color kNoPictureGrey(128, 128, 128);
// Queue kinds: opaque objects, translucent objects.
constexpr RQueueElement::Type kOpaqueKind = 2, kTranslucentKind = 3;
// The first plant block that stores the densities and their tracks.
constexpr uint8_t kFirstWithDensities = 3;

// Null when the renderer has no evaluator or one of another kind; begin_render and end_render then
// leave the materials alone.
ShaderRendererEvaluator* ShaderEvaluatorOf(GRenderer& renderer)
{
    GRendererEvaluator* e = renderer.getEvaluator();
    return e ? static_cast<ShaderRendererEvaluator*>(
                   e->cast_to_(ShaderRendererEvaluator::gTypeInfo_))
             : nullptr;
}

OpenGLRenderer* AsOpenGL(GRenderer& renderer)
{
    return static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
}

PixelMap PlainPicture(const RGB_Color& colour)
{
    PixelMap map(kPlainSide, kPlainSide, AbstractImage::RGB);
    map.full_fill(colour);
    return map;
}

// The texture of a masked picture: black texels get alpha 0, which the
// preview's alpha test leaves out, as the software renderers do.
PixelMap Masked(const PixelMap& picture)
{
    PixelMap map(picture.get_width(), picture.get_height(), AbstractImage::RGBAlpha);
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            // Only exact black counts: (0, 0, 0) becomes transparent, while (1, 0, 0) stays
            // opaque.
            const bool black = c.red == 0 && c.green == 0 && c.blue == 0;
            map.set_pixel(x, y, RGBA_Color(c.red, c.green, c.blue, black ? 0 : 255));
        }
    return map;
}

// The picture of a material's texture: that of the first child in order
// that has one (bump pictures are not colours); grey without.
PixelMap PreviewPicture(const Shader& material)
{
    for (long i = 0; i < material.getCount(); ++i)
    {
        Shader* child = material.at(i);
        if (!child || g_cast<AdvancedBumpingShader>(child))
            continue;
        if (auto* constant = g_cast<ConstantColorShader>(child))
            return PlainPicture(constant->get_color());
        const auto* texture = g_cast<TextureShader>(child);
        const PixelMap* map = texture ? texture->get_map() : nullptr;
        // A texture without a picture does not end the search; a later child may still supply one.
        if (!map)
            continue;
        if (g_cast<AdvancedMaskedTextureShader>(child))
            return Masked(*map);
        return PixelMap(*map);
    }
    return PlainPicture(kNoPictureGrey);
}
} // namespace

Plant::Plant() = default;

Plant::~Plant()
{
    // A lent table has to leave `materials` first, or the unique_ptr would delete what belongs to
    // the lender.
    lend_materials(nullptr);
    release_gl_textures();
}

Shader* Plant::getMaterial(long index) const
{
    if (!materials || index < 0 || index >= materials->getCount())
        return nullptr;
    return materials->at(index);
}

void Plant::lend_materials(MaterialsTable* table)
{
    // While a loan lasts, `materials` points at a table it does not own, so it is emptied with
    // release() and never by reset or assignment over it.
    if (!table)
    {
        if (!m_lentMaterials)
            return;
        (void)materials.release(); // the lender's
        materials = std::move(m_ownMaterials);
        m_lentMaterials = false;
    }
    else
    {
        // Only the first loan puts the plant's table aside. On a second loan in a row `materials`
        // holds the former lender's table, and moving that into m_ownMaterials would delete the
        // plant's own and later the lender's too.
        if (!m_lentMaterials)
            m_ownMaterials = std::move(materials);
        else
            (void)materials.release();
        // Both branches above have left `materials` empty, so this reset deletes nothing.
        materials.reset(table);
        m_lentMaterials = true;
    }
    // Display lists are made anew with the materials drawn now.
    gl_set_dirty();
}

void Plant::set_materials(MaterialsTable* table)
{
    // Ending a loan first makes the comparison and the reset below act on the plant's own table.
    lend_materials(nullptr);
    // Setting the same table again must stop here: reset with the pointer already held would
    // delete the table and keep a dangling pointer.
    if (table == materials.get())
        return;
    release_gl_textures();
    materials.reset(table);
    gl_invalidate_lists();
}

unsigned Plant::gl_set_active_material(int index, GRenderer& renderer)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    // Texture names stand at the same index as their materials. Before gl_init_material has run
    // the list is empty, so each index gives NoTexture.
    if (!gl || index < 0 || size_t(index) >= gl_texture_names.size())
        return NoTexture;
    const unsigned name = gl_texture_names[size_t(index)];
    gl->bind_texture(name);
    return name;
}

void Plant::release_gl_textures()
{
    // A texture name means something only in the context it was made in; in another one the same
    // number may belong to a different texture.
    if (!gl_texture_names.empty() && m_texture_context &&
        OpenGLRenderer::CurrentContext() == m_texture_context)
        OpenGLRenderer::DeleteTextures(int(gl_texture_names.size()), gl_texture_names.data());
    gl_texture_names.clear();
    m_texture_context = nullptr;
}

bool Plant::is_x_plant()
{
    const GMetaClass* jump = GMetaClass::FindByName(kJumpCellClass);
    // An unregistered cell class means that no plant can hold such a cell.
    if (!jump || !root)
        return false;
    for (long i = 0; i < root->getCount(); ++i)
    {
        const Cell* carrier = root->at(i);
        const CellSuite* branch = carrier ? carrier->branch : nullptr;
        if (!branch)
            continue;
        for (long j = 0; j < branch->getCount(); ++j)
            if (const Cell* cell = branch->at(j); cell && cell->getMetaClass() == jump)
                return true;
    }
    return false;
}

void Plant::convert_x_plant()
{
    // Runs after the cells have entered their materials, so that masked textures added by them are
    // switched too.
    if (!materials || !is_x_plant())
        return;
    for (long i = 0; i < materials->getCount(); ++i)
        if (Shader* material = materials->at(i))
            for (long j = 0; j < material->getCount(); ++j)
                if (auto* masked = g_cast<AdvancedMaskedTextureShader>(material->at(j)))
                    masked->set_filtering_method(TextureShader::BoxFiltered);
}

bool Plant::flip_board_mode()
{
    return OpenGLRenderer::gl_prop.draw_plant_as_flipboard &&
           last_renderer_type() == RendererType::OpenGL && get_owner() != nullptr;
}

void Plant::BoardRelease::operator()(FlipBoard* board) const
{
    // The board is shut down before it is deleted, whether it is replaced, reset or dies with the
    // plant.
    board->shut_down();
    delete board;
}

bool Plant::gl_create_flip_board_list(GRenderer& renderer)
{
    // With an up-to-date list nothing is made, and the answer tells whether an earlier attempt
    // left a board.
    if (!AsOpenGL(renderer) || !gl_need_rebuild_list(renderer))
        return m_flipBoard != nullptr;
    std::unique_ptr<FlipBoard, BoardRelease> board(new FlipBoard);
    if (!board->CreateMapOn3dObject(this, RendererType::OpenGL, false, false) ||
        !board->get_picture().get_map())
    {
        // A failed picture drops the old board as well, so that gl_draw_flip_board_list falls back
        // to the cells and not to an outdated picture.
        m_flipBoard.reset();
        return false;
    }
    // The board stands on its foot at the middle of the bottom of the
    // plant's box, as the box is seen under the plant's scale alone.
    GBox box = bounding_box();
    box.modify(Matrix3D::scale(get_loc_matr().get_scale()));
    // Centre less half the vertical edge gives the foot. A box with centre (1, 0, 5) and height 10
    // under scale 2 has centre (2, 0, 10) and height 20, so the board is shifted to (2, 0, 0).
    m_flipBoardPlace = Matrix3D::shift(box.getCenter() - box.getZ() / 2) * board->get_loc_matr();
    board->gl_init_material(renderer);
    m_flipBoard = std::move(board);
    return true;
}

bool Plant::gl_draw_flip_board_list(GRenderer& renderer)
{
    if (!m_flipBoard || !AsOpenGL(renderer))
        return false;
    // The renderer's system is the plant's: the board is drawn without
    // the plant's scale, which its size already holds.
    const Matrix3D place =
        Matrix3D::scale(get_loc_matr().get_scale()).inversed() * m_flipBoardPlace;
    renderer.addLocalCSMatrix(place);
    m_flipBoard->gl_draw_list(renderer);
    // Adding the inverse matrix takes the board's system off again, so whatever is drawn next
    // meets the plant's system as before.
    renderer.addLocalCSMatrix(place.inversed());
    return true;
}

bool Plant::gl_create_list(GRenderer& renderer, RendererType type)
{
    // Without a board the cells' list is made, and gl_draw_list falls back in the same way, so the
    // two agree on what is shown.
    if (flip_board_mode() && gl_create_flip_board_list(renderer))
        return true;
    return CellTree::gl_create_list(renderer, type);
}

void Plant::gl_draw_list(GRenderer& renderer)
{
    if (flip_board_mode() && gl_draw_flip_board_list(renderer))
        return;
    CellTree::gl_draw_list(renderer);
}

void Plant::gl_draw(GRenderer& renderer)
{
    if (AsOpenGL(renderer))
        CellTree::gl_draw(renderer);
}

void Plant::gl_init_material(GRenderer& renderer)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (!gl || !materials)
        return;
    // The old names go first because the loop appends; leftovers would shift each new texture away
    // from its material's index. It also clears m_texture_context, which is why the context is
    // stored after it.
    release_gl_textures();
    m_texture_context = OpenGLRenderer::CurrentContext();
    for (long i = 0; i < materials->getCount(); ++i)
    {
        Shader* material = materials->at(i);
        // An empty table entry still gets a grey texture, which keeps the names in step with the
        // table.
        PixelMap picture = material ? PreviewPicture(*material) : PlainPicture(kNoPictureGrey);
        unsigned name = 0;
        gl->gen_texture_uid(1, &name);
        gl->bind_texture(name);
        gl->setTexture(picture, OpenGLRenderer::gModulate);
        gl_texture_names.push_back(name);
    }
}

bool Plant::copies_drawn() const
{
    return *getMetaClass() == gMetaClass_;
}

void Plant::prepare_cell_materials()
{
    // Cells may add entries to the table here, so the walk holds the plant's lock.
    GSingleLock guard(&lock, true);
    // A lambda cannot name itself, so it receives itself as `self` to descend into the branches.
    auto prepare = [this](auto& self, CellSuite* suite) -> void
    {
        if (!suite)
            return;
        for (long i = 0; i < suite->getCount(); ++i)
            if (Cell* cell = suite->at(i))
            {
                // The cell's link to its plant is set before the cell prepares its materials.
                cell->data.tree = this;
                cell->prepare_materials(*this);
                self(self, cell->branch);
            }
    };
    prepare(prepare, root);
}

void Plant::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                     unsigned flags)
{
    const unsigned rendering = GForkRendering::CurrentRendering();
    bool translucent = false;
    // Strips of one rendering share the answer: a strip that finds it kept skips both the
    // preparation and the lock.
    if (!m_collectedTranslucent.take(rendering, translucent))
    {
        // The cells come first because a material they add can itself be translucent. This call
        // has released the lock again before the guard below takes it.
        prepare_cell_materials();
        translucent = get_shaders() && get_shaders()->isTranslucent();
        // A strip that draws the plant may add materials to its table meanwhile.
        GSingleLock guard(&lock, true);
        if (materials)
            for (long i = materials->getCount() - 1; i >= 0 && !translucent; --i)
                translucent = materials->at(i) && materials->at(i)->isTranslucent();
        m_collectedTranslucent.keep(rendering, translucent);
    }
    queue.insert_element(
        new G3D_RQElement(this, type, flags, translucent ? kTranslucentKind : kOpaqueKind));
}

void Plant::begin_render(GRenderer& renderer, int)
{
    // Without a shading evaluator the materials are passed over, but the lights are still
    // prepared.
    if (materials && ShaderEvaluatorOf(renderer))
        for (long i = materials->getCount() - 1; i >= 0; --i)
            if (Shader* material = materials->at(i))
                material->prepare_to_draw_with_globals(this, renderer);
    prepare_lights(this, renderer);
}

void Plant::end_render(GRenderer& renderer)
{
    // The condition mirrors begin_render, so each material prepared there is relaxed here. That
    // holds only if the table stays the same between the two calls.
    if (materials && ShaderEvaluatorOf(renderer))
        for (long i = materials->getCount() - 1; i >= 0; --i)
            if (Shader* material = materials->at(i))
                material->relax_after_draw_with_globals(this, renderer);
    renderer.piece_drawn(true);
}

void Plant::passMaterialsToPlant(MaterialsTable*&, ipstream& is)
{
    // The unique_ptr deletes the table if loading throws; after that set_materials takes it over
    // and ends any loan.
    auto table = std::make_unique<MaterialsTable>();
    table->loadAsArray(is);
    set_materials(table.release());
}

void Plant::write(opstream& os)
{
    CellTree::write(os);
    os.writeByte(version);
    // A lent table is never written; the plant's own one, set aside during the loan, goes to the
    // stream. A null pointer is written when there is none, and read then leaves the plant without
    // a table.
    os.writeStreamablePointer(m_lentMaterials ? m_ownMaterials.get() : materials.get(), true);
    os << foliage_shadow_density << foliage_shadow_density_track;
    os << foliage_density << foliage_density_track;
}

void Plant::read(ipstream& is)
{
    // The tree's version steers the records of its cells until the plant is
    // read; the next record, after a refused one too, meets the current one.
    GScopeExit restore([] { CellTree::saved_version = CellTree::version; });
    // Clearing has to come before the tree is read, because an old tree hands its materials over
    // through passMaterialsToPlant during that call.
    set_materials(nullptr);
    foliage_density = foliage_shadow_density = 1.0;
    CellTree::read(is);
    if (CellTree::saved_version >= CellTree::FirstWithPlantBlock)
    {
        saved_version = is.readByte();
        is.check();
        if (saved_version > version)
            throw OldVersionOfClass_Exception(saved_version, "Plant");
        // The owner holds the object until its class is known, so the throw below does not leak
        // it; release() then passes it to set_materials.
        GOwned<GStreamable> item(is.readOwnedPointer());
        if (item)
        {
            auto* table = g_cast<MaterialsTable>(item.get());
            if (!table)
                throw InvalidPStream_Exception("Plant: the materials are of another class");
            item.release();
            set_materials(table);
        }
        // A version 2 block ends after the table, so both densities keep the 1 set above.
        if (saved_version >= kFirstWithDensities)
        {
            is >> foliage_shadow_density >> foliage_shadow_density_track;
            is >> foliage_density >> foliage_density_track;
        }
        is.check();
    }
    // The order matters: prepare_cell_materials links the cells to the plant and fills the table,
    // and convert_x_plant then goes through the filled table.
    make_undisturbed_box();
    prepare_cell_materials();
    convert_x_plant();
}
