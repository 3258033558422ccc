// The undoable changes of a flip board: its picture taken from a texture
// among its shaders and given back to one, a snapshot of the view port or
// a picture of an object as its picture, and its size matrix. A command
// whose board is gone does nothing and fails.
//
// A shader a command takes off the board belongs to the command until the
// board holds it again; the command frees what it still holds when the
// undo buffer lets it go.
//
// - `FBTextureToInherentMapCommand` — the first texture's picture becomes the board's; the texture
//   leaves the shaders; the former picture; the texture back in its sorted place; .;
//   `FBInherentMapToTextureCommand`; a masked texture on the board's disk sequence (soft borders 0,
//   supersampling 0, 16 samples, Y mirrored) replaces the board's texture; the board's picture is
//   emptied; the picture and the old texture back; .; `FBMapFromViewportCommand`; a snapshot of the
//   first view port; the former picture; redo shows the same snapshot; .; `FBMapFromObjectCommand`;
//   the board's source object, or an object dropped on the page, rendered (renderer type 5); as
//   above; .; `FBAdjustSizeCommand`; a new local matrix ("Make Flipboard Similar to the Current
//   Viewport"); exactly the former matrix; . A command holds the shaders it took off the board and
//   frees them when the undo buffer lets it go; a shader the board holds again is the board's. A
//   command whose board is gone fails in every step.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"
#include "image/PixelMapLocation.h"
#include "math/Matrix3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class FBTextureToInherentMapCommand : public GeneralCommand
{
public:
    explicit FBTextureToInherentMapCommand(FlipBoard* board = nullptr);
    ~FBTextureToInherentMapCommand() override;

    /// The texture's picture becomes the board's; the texture leaves the
    /// board's shaders.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    FlipBoard* board() const;
    TextureShader* texture() const { return m_texture; }

    APP_ACTION_FRAME()

protected:
    /// The board's shaders, or null.
    Shader* root() const;
    /// Takes `shader` off the board; the command holds it.
    void detach(TextureShader* shader);
    /// Gives `shader` back to the board.
    void attach(TextureShader* shader);

    TGPointer<FlipBoard> m_board;
    PixelMapLocation m_savedMap;
    TextureShader* m_texture = nullptr;

private:
    /// The detached shaders the command holds.
    std::vector<TextureShader*> m_held;
    friend class FBInherentMapToTextureCommand;
};

class FBInherentMapToTextureCommand : public FBTextureToInherentMapCommand
{
public:
    explicit FBInherentMapToTextureCommand(FlipBoard* board = nullptr);

    /// A masked texture of the board's disk sequence replaces the board's
    /// texture (if any); the board's own picture is emptied.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    TextureShader* m_oldTexture = nullptr;
};

class FBMapFromViewportCommand : public FBTextureToInherentMapCommand
{
public:
    explicit FBMapFromViewportCommand(FlipBoard* board = nullptr);

    /// A snapshot of the first view port becomes the picture.
    bool execute_command() override;
    bool Undo() override;
    /// The snapshot of the first execution again.
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    PixelMapLocation m_oldMap;
    PixelMapLocation m_newMap;
};

class FBMapFromObjectCommand : public FBMapFromViewportCommand
{
public:
    explicit FBMapFromObjectCommand(FlipBoard* board = nullptr);

    /// The object to render (a dropped one); none: the board's source.
    void set_object(G3D_Object* object)
    {
        m_object = object;
        m_objectGiven = object != nullptr;
    }
    /// The object rendered into the board's picture; fails when a given
    /// object is gone.
    bool execute_command() override;

    APP_ACTION_FRAME()

private:
    TGPointer<G3D_Object> m_object;
    bool m_objectGiven = false;
};

class FBAdjustSizeCommand : public GeneralCommand
{
public:
    explicit FBAdjustSizeCommand(FlipBoard* board = nullptr);

    void set_new_matrix(const Matrix3D& m) { m_newMatrix = m; }
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    TGPointer<FlipBoard> m_board;
    Matrix3D m_oldMatrix;
    Matrix3D m_newMatrix;
};
