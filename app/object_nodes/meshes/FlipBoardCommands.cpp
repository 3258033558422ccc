/*
 * Swaps a flip board's picture, shaders or matrix and keeps the former state for the way back.
 * That state is recorded in the constructors, so a command has to be built before the board is
 * changed. The two conversions move textures between the board's root shader and the command's own
 * list through detach and attach, which keeps one owner per texture. The snapshot commands take
 * over the board reference and keep a picture from before and one from after.
 */
#include "app/object_nodes/meshes/FlipBoardCommands.h"

#include "base/GObjectPlace.h"
#include "base/TGVector.h"
#include "image/PixelMapSequence.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>

APP_ACTION_IMPLEMENT(FBTextureToInherentMapCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(FBInherentMapToTextureCommand, FBTextureToInherentMapCommand)
APP_ACTION_IMPLEMENT(FBMapFromViewportCommand, FBTextureToInherentMapCommand)
APP_ACTION_IMPLEMENT(FBMapFromObjectCommand, FBMapFromViewportCommand)
APP_ACTION_IMPLEMENT(FBAdjustSizeCommand, GeneralCommand)

namespace
{
/// The refresh after an undo of a conversion, and of a new picture.
constexpr unsigned long kConversionUndoMask = GeneralCommand::PropertiesReset;
constexpr unsigned long kPictureUndoMask = GeneralCommand::PropertiesPage;
constexpr unsigned long kSizeUndoMask =
    GeneralCommand::PropertiesPage | GeneralCommand::ContextLayer;
constexpr double kMaxTextureSamples = 16.0;
constexpr long kPlacesGrowth = 4;

// Looks only at the root's direct children, in their order: for a material, texture A and texture
// B the result is A. A texture nested deeper is not found.
TextureShader* FirstTexture(Shader* root)
{
    if (!root)
        return nullptr;
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* texture = g_cast<TextureShader>(root->at(i)))
            return texture;
    return nullptr;
}

void Free(TextureShader* shader)
{
    if (shader)
        GStreamable::Destroy(shader);
}
} // namespace

// ---- FBTextureToInherentMapCommand -------------------------------------------------------------

FBTextureToInherentMapCommand::FBTextureToInherentMapCommand(FlipBoard* board) : m_board(board)
{
    if (board)
    {
        m_savedMap = board->get_picture();
        m_texture = FirstTexture(board->get_shaders());
    }
}

FBTextureToInherentMapCommand::~FBTextureToInherentMapCommand()
{
    // The list holds just what the board does not: after an execution the texture taken off, after
    // an undo of the plain conversion nothing, since attach removed it.
    for (TextureShader* shader : m_held)
        Free(shader);
}

FlipBoard* FBTextureToInherentMapCommand::board() const
{
    return m_board.get();
}

Shader* FBTextureToInherentMapCommand::root() const
{
    return board() ? board()->get_shaders() : nullptr;
}

void FBTextureToInherentMapCommand::detach(TextureShader* shader)
{
    // A null shader is a normal case: a board without a texture leaves
    // FBInherentMapToTextureCommand no old one to take off.
    if (!shader || !root())
        return;
    root()->v_remove(shader);
    m_held.push_back(shader);
}

void FBTextureToInherentMapCommand::attach(TextureShader* shader)
{
    if (!shader || !root())
        return;
    // The shader must leave the list before the board gets it, or the destructor would free a
    // shader the board still uses.
    m_held.erase(std::remove(m_held.begin(), m_held.end(), shader), m_held.end());
    root()->v_insert(shader);
}

bool FBTextureToInherentMapCommand::execute_command()
{
    if (!root() || !m_texture)
        return false;
    board()->set_picture_location(m_texture->get_map_location());
    detach(m_texture);
    return true;
}

bool FBTextureToInherentMapCommand::Undo()
{
    if (!root() || !m_texture)
        return false;
    board()->set_picture_location(m_savedMap);
    attach(m_texture);
    set_mask(kConversionUndoMask);
    return true;
}

bool FBTextureToInherentMapCommand::Redo()
{
    // Needs no new search, because m_texture still points to the shader that Undo put back.
    return execute_command();
}

// ---- FBInherentMapToTextureCommand -------------------------------------------------------------

FBInherentMapToTextureCommand::FBInherentMapToTextureCommand(FlipBoard* board)
    : FBTextureToInherentMapCommand(board), m_oldTexture(m_texture)
{
    // The base constructor found the board's own texture, now kept as m_oldTexture. Here m_texture
    // means the texture this command makes; left set, the first execution would free the board's
    // texture.
    m_texture = nullptr;
}

bool FBInherentMapToTextureCommand::execute_command()
{
    // Works from the picture recorded at construction. A picture without a disk sequence gives
    // null and fails with the board unchanged.
    auto* disk = dynamic_cast<DiskPMSequence*>(m_savedMap.get_sequence());
    if (!root() || !disk)
        return false;
    TGVector<GObjectPlace> files(kPlacesGrowth);
    disk->get_sequence(files);
    // An empty sequence must stop here, before files.at(0) is read and before anything is
    // allocated.
    if (files.getCount() == 0)
        return false;
    auto* mapping = new AdvancedMappingParameters;
    mapping->enable_cubic_mapping(false);
    mapping->set_default_mapping(false);
    mapping->set_mirror_y(true);
    auto* texture = new AdvancedMaskedTextureShader(files.at(0).get_filename().c_str());
    texture->set_map_location(m_savedMap);
    texture->set_mapping(mapping);
    texture->set_x_soft_border(0);
    texture->set_y_soft_border(0);
    texture->set_supersampling(0);
    texture->set_max_samples(kMaxTextureSamples);
    // A texture of an earlier execution, taken off by its undo, goes now.
    if (m_texture)
    {
        // It has to leave the list before it is freed, or the destructor would free it a second
        // time.
        m_held.erase(std::remove(m_held.begin(), m_held.end(), m_texture), m_held.end());
        Free(m_texture);
    }
    m_texture = texture;
    // With texture A on the board, execution makes B and holds A; undo holds B and returns A; redo
    // frees B, makes C and holds A again.
    detach(m_oldTexture);
    root()->v_insert(texture);
    board()->set_picture_location(PixelMapLocation());
    return true;
}

bool FBInherentMapToTextureCommand::Undo()
{
    if (!root() || !m_texture)
        return false;
    board()->set_picture_location(m_savedMap);
    detach(m_texture);
    attach(m_oldTexture);
    set_mask(kConversionUndoMask);
    return true;
}

bool FBInherentMapToTextureCommand::Redo()
{
    return execute_command();
}

// ---- FBMapFromViewportCommand ------------------------------------------------------------------

FBMapFromViewportCommand::FBMapFromViewportCommand(FlipBoard* board)
    : FBTextureToInherentMapCommand(board)
{
    if (board)
        m_oldMap = board->get_picture();
    set_mask(0);
}

bool FBMapFromViewportCommand::execute_command()
{
    // A minimised view port has no picture to take.
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!board() || (port && port->get_resolution().y <= 0))
        return false;
    board()->SnapshotFromViewport();
    // Kept so that Redo can show this very snapshot, whatever the view port displays by then.
    m_newMap = board()->get_picture();
    return true;
}

bool FBMapFromViewportCommand::Undo()
{
    if (!board())
        return false;
    board()->set_picture_location(m_oldMap);
    set_mask(kPictureUndoMask);
    return true;
}

bool FBMapFromViewportCommand::Redo()
{
    if (!board())
        return false;
    board()->set_picture_location(m_newMap);
    return true;
}

// ---- FBMapFromObjectCommand --------------------------------------------------------------------

FBMapFromObjectCommand::FBMapFromObjectCommand(FlipBoard* board) : FBMapFromViewportCommand(board)
{
}

bool FBMapFromObjectCommand::execute_command()
{
    G3D_Object* object = m_object.get();
    // The flag tells a null because no object was given, which is allowed, from a null because the
    // given object is gone. Without it the board's source would be rendered in place of a vanished
    // object.
    if (!board() || (m_objectGiven && !object))
        return false;
    board()->CreateMapOn3dObject(object, RendererType::SoftwarePixel, true, true);
    // Undo and Redo are inherited and work on the stored pictures, so a redo does not render
    // again.
    m_newMap = board()->get_picture();
    return true;
}

// ---- FBAdjustSizeCommand -----------------------------------------------------------------------

FBAdjustSizeCommand::FBAdjustSizeCommand(FlipBoard* board) : m_board(board)
{
    // Both start as the current matrix, so executing without set_new_matrix leaves the board as it
    // is.
    if (board)
        m_oldMatrix = m_newMatrix = board->get_loc_matr();
    set_mask(0);
}

bool FBAdjustSizeCommand::execute_command()
{
    FlipBoard* board = m_board.get();
    if (!board)
        return false;
    board->set_loc_matr(m_newMatrix);
    return true;
}

bool FBAdjustSizeCommand::Undo()
{
    FlipBoard* board = m_board.get();
    if (!board)
        return false;
    board->set_loc_matr(m_oldMatrix);
    set_mask(kSizeUndoMask);
    return true;
}

bool FBAdjustSizeCommand::Redo()
{
    // The stored matrix is absolute, not a step, so repeating it adds nothing up.
    return execute_command();
}
