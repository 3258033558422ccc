// The stand-in 3ds Max's Export command: its file types, from the loaded
// plug-in's exporter classes, and the export of the scene or of its
// selected nodes through the exporter of a file's extension.
#include "hostsdk/max/src/MaxHost.h"

#include <cctype>
#include <memory>

namespace maxsim
{
namespace
{
/// The scene as an export sees it: every node below the root, or the
/// selected ones only (the walk still goes below those that are not).
class ExportScene : public IScene
{
public:
    ExportScene(INode& root, bool selectedOnly) : m_root(root), m_selectedOnly(selectedOnly) {}
    // The root itself is not offered, only the nodes below it. An abort from the callback ends the
    // whole walk with 0; a completed walk gives 1.
    int EnumTree(ITreeEnumProc* proc) override
    {
        for (int i = 0; i < m_root.NumberOfChildren(); ++i)
            if (Walk(*m_root.GetChildNode(i), *proc) == TREE_ABORT)
                return 0;
        return 1;
    }

private:
    // A parent is offered before its children. TREE_IGNORECHILDREN skips the node's own subtree,
    // but the callers test for TREE_ABORT alone, so its siblings are still visited.
    int Walk(INode& node, ITreeEnumProc& proc)
    {
        if (!m_selectedOnly || node.Selected())
        {
            const int answer = proc.callback(&node);
            if (answer == TREE_ABORT || answer == TREE_IGNORECHILDREN)
                return answer;
        }
        for (int i = 0; i < node.NumberOfChildren(); ++i)
            if (Walk(*node.GetChildNode(i), proc) == TREE_ABORT)
                return TREE_ABORT;
        return TREE_CONTINUE;
    }

    INode& m_root;
    bool m_selectedOnly;
};

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Create hands back an untyped pointer, so the cast holds only for a class whose super class is
// SCENE_EXPORT_CLASS_ID. The caller owns the exporter, and a null one must be checked for.
std::unique_ptr<SceneExport> MakeExporter(ClassDesc& desc)
{
    return std::unique_ptr<SceneExport>(static_cast<SceneExport*>(desc.Create(FALSE)));
}
} // namespace

// An exporter is made for each class just to be asked its names, and is gone at the end of the
// loop step. The class index is kept so that Export can make a fresh one.
std::vector<Host::ExportType> Host::ExportTypes() const
{
    std::vector<ExportType> types;
    for (size_t i = 0; i < m_info.classes.size(); ++i)
    {
        ClassDesc* desc = m_info.classes[i];
        if (!desc || desc->SuperClassID() != SCENE_EXPORT_CLASS_ID)
            continue;
        std::unique_ptr<SceneExport> exporter = MakeExporter(*desc);
        if (!exporter)
            continue;
        ExportType type;
        type.classIndex = i;
        std::string masks;
        for (int n = 0; n < exporter->ExtCount(); ++n)
        {
            type.extensions.push_back(exporter->Ext(n));
            // Extensions "abc" and "xyz" give the masks "*.abc;*.xyz".
            masks += (n ? ";*." : "*.") + type.extensions.back();
        }
        type.name = std::string(exporter->ShortDesc()) + " (" + masks + ")";
        types.push_back(type);
    }
    return types;
}

// The answer is -1 when no exporter offers the extension, 0 when the exporter could not be made,
// and otherwise whatever DoExport returns. The first match in class order wins.
int Host::Export(const std::string& path, bool suppressPrompts, bool selectedOnly)
{
    // A slash after the last dot means the dot belongs to a folder: "a/scene.abc" gives "ABC",
    // while "a.b/scene" gives an empty extension.
    const size_t dot = path.find_last_of('.');
    const std::string extension =
        dot == std::string::npos || path.find('/', dot) != std::string::npos
            ? std::string()
            : Upper(path.substr(dot + 1));
    for (const ExportType& type : ExportTypes())
        for (const std::string& offered : type.extensions)
            if (Upper(offered) == extension)
            {
                std::unique_ptr<SceneExport> exporter =
                    MakeExporter(*m_info.classes[type.classIndex]);
                if (!exporter)
                    return 0;
                ExportScene scene(m_root, selectedOnly);
                ExpInterface ei;
                ei.theScene = &scene;
                return exporter->DoExport(path.c_str(), &ei, GetCOREInterface(),
                                          suppressPrompts ? TRUE : FALSE,
                                          selectedOnly ? SCENE_EXPORT_SELECTED : 0);
            }
    return -1;
}
} // namespace maxsim
