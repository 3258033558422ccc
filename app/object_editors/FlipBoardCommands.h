// The undoable changes of a flip board: its picture taken from a texture
// among its shaders and given back to one, a snapshot of the view port or
// a picture of an object as its picture, and its size matrix. A command
// whose board is gone does nothing and fails.
//
// A shader a command takes off the board belongs to the command until the
// board holds it again; the command frees what it still holds when the
// undo buffer lets it go.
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
