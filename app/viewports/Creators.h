// The entries of the Create menu and the creation tool bar for the
// application's own objects. The light entries share the pop-up "Light
// Source", the lake goes into "&Water Objects"; the others stand in the
// Create menu itself. A tool's entry makes the creation tool current, the
// lake's and the vista point's run their commands at once. A creator whose
// object class is not there (it is built by name) is hidden from both.
#pragma once

#include "app/external/MenuBasedClasses.h"

class CameraCreator : public G3D_Creator
{
public:
    CameraCreator();
    int getObjectType() const override;
    const char* get_action() const override { return "CreateCameraContext"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class PointLightCreator : public G3D_Creator
{
public:
    PointLightCreator();
    int getObjectType() const override;
    const char* get_action() const override { return "CreatePointLightContext"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class ParallelLightCreator : public G3D_Creator
{
public:
    ParallelLightCreator();
    int getObjectType() const override;
    const char* get_action() const override { return "CreateParallelLightContext"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class SpotLightCreator : public G3D_Creator
{
public:
    SpotLightCreator();
    int getObjectType() const override;
    const char* get_action() const override { return "CreateSpotLightContext"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class LakeCreator : public G3D_Creator
{
public:
    LakeCreator();
    /// Hidden without the water surface class.
    int getObjectType() const override;
    const char* get_action() const override { return "CreateLakeCommand"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class FlipBoardCreator : public G3D_Creator
{
public:
    FlipBoardCreator();
    /// Hidden without the flip-board class.
    int getObjectType() const override;
    const char* get_action() const override { return "CreateFlipBoardContext"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class TessinVistaPointCreator : public G3D_Creator
{
public:
    TessinVistaPointCreator();
    /// Hidden without the vista-point class.
    int getObjectType() const override;
    const char* get_action() const override { return "CreateTessinVistaPointCommand"; }
    void create_objects(G3D_Object_List& objects) override;
    G_DECLARE_META()
};
