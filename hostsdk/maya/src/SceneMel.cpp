// The stand-in Maya's MEL commands on its scene: ls, namespace,
// namespaceInfo, select, delete and duplicate, in the forms its plug-ins
// emit.
#include "hostsdk/maya/src/MayaHost.h"

#include <algorithm>
#include <functional>
#include <map>

namespace mayasim
{
namespace
{
using Words = std::vector<std::string>;

// The texts are compared with the words after -type in List, so they must be spelled as MEL spells
// them. A kind without its own case, kWorld among them, comes out as "world".
const char* TypeName(NodeKind kind)
{
    switch (kind)
    {
    case NodeKind::kTransform:
        return "transform";
    case NodeKind::kCamera:
        return "camera";
    case NodeKind::kPointLight:
        return "pointLight";
    case NodeKind::kSpotLight:
        return "spotLight";
    case NodeKind::kDirectionalLight:
        return "directionalLight";
    case NodeKind::kAmbientLight:
        return "ambientLight";
    case NodeKind::kMesh:
        return "mesh";
    case NodeKind::kNurbsCurve:
        return "nurbsCurve";
    case NodeKind::kNurbsSurface:
        return "nurbsSurface";
    case NodeKind::kSubdiv:
        return "subdiv";
    case NodeKind::kLocator:
        return "locator";
    default:
        return "world";
    }
}

// NodeTypeName has the first say; the name of the kind serves only when it returns null.
const char* TypeName(const Node& node)
{
    const char* graph = NodeTypeName(node);
    return graph ? graph : TypeName(node.kind);
}

// Walks depth first, a parent before its children and siblings in their stored order. A kWorld
// node is not visited itself, but its children are. The visitor must leave the node and its child
// list in place, because the walk goes on over them afterwards.
void EachNode(Node& node, const std::function<void(Node&)>& visit)
{
    if (node.kind != NodeKind::kWorld)
        visit(node);
    for (const auto& child : node.children)
        EachNode(*child, visit);
}

std::string Joined(const Words& names)
{
    // The separator depends on the text so far, so there is no leading space and an empty list
    // gives "".
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

/// "ls [-type <type>]... [-selection] [<name>]...": the matching nodes'
/// names, in the scene's order.
MStatus List(Host& host, const Words& words, std::string& result, std::string& error)
{
    Words types, names;
    bool selected = false;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        // A "-type" that is the last word has no value to take, so it fails this test and is
        // refused below as an invalid flag.
        if ((words[i] == "-type" || words[i] == "-typ") && i + 1 < words.size())
            types.push_back(words[++i]);
        else if (words[i] == "-sl" || words[i] == "-selection")
            selected = true;
        else if (!words[i].empty() && words[i][0] == '-')
        {
            error = "ls: invalid flag " + words[i];
            return MStatus::kFailure;
        }
        else
            names.push_back(words[i]);
    }
    // An empty list lets everything through, so a bare "ls" gives all visited nodes. Words are
    // compared whole and wildcards are not expanded.
    auto among = [](const Words& list, const std::string& word)
    { return list.empty() || std::find(list.begin(), list.end(), word) != list.end(); };
    Words found;
    auto take = [&](const Node& node)
    {
        // Types are alternatives to each other, and so are names, but a node must pass both lists:
        // "-type camera -type mesh top" finds nodes named top that are a camera or a mesh.
        if (among(types, TypeName(node)) && among(names, node.name))
            found.push_back(node.name);
    };
    if (selected) // in the order of the selection
    {
        // The selection holds names, not nodes, so each is looked up again and one that no longer
        // leads to a node is passed over.
        for (const std::string& name : host.selection())
            if (const Node* node = host.findNode(name))
                take(*node);
    }
    else
    {
        EachNode(host.world(), take);
        EachNode(host.graph(), take);
    }
    result = Joined(found);
    return MStatus::kSuccess;
}

/// "namespace -set <name>", "namespace -add <name>";
/// "namespaceInfo -currentNamespace": ":" for the root.
MStatus Namespace(Host& host, const std::string& command, const Words& words, std::string& result,
                  std::string& error)
{
    if (command == "namespaceInfo")
    {
        if (words.size() != 1 || (words[0] != "-currentNamespace" && words[0] != "-cur"))
        {
            error = "namespaceInfo: only -currentNamespace";
            return MStatus::kFailure;
        }
        // The root namespace is held as an empty string and shown as ":".
        result = host.currentNamespace().empty() ? ":" : host.currentNamespace();
        return MStatus::kSuccess;
    }
    if (words.size() != 2 || (words[0] != "-set" && words[0] != "-add"))
    {
        error = "namespace: only -set <name> or -add <name>";
        return MStatus::kFailure;
    }
    // The host decides whether the name fits: a false from setNamespace is reported as a missing
    // namespace, one from addNamespace as a name already taken.
    const bool done =
        words[0] == "-set" ? host.setNamespace(words[1]) : host.addNamespace(words[1]);
    if (!done)
        error = "namespace: " + words[1] + (words[0] == "-set" ? " does not exist" : " exists");
    return done ? MStatus::kSuccess : MStatus::kFailure;
}

/// "select [-replace|-add|-deselect|-clear] <name>...".
MStatus Select(Host& host, const Words& words, std::string& error)
{
    // Names without a flag replace the selection. The mode holds for the whole command, so with
    // several flags the last one counts, even for names before it.
    std::string mode = "-r";
    Words names;
    // Long and short spellings are brought to one form, so the code below tests only the short
    // ones.
    static const std::map<std::string, std::string> modes = {
        {"-r", "-r"}, {"-replace", "-r"},  {"-add", "-add"}, {"-af", "-add"},
        {"-d", "-d"}, {"-deselect", "-d"}, {"-cl", "-cl"},   {"-clear", "-cl"}};
    for (const std::string& word : words)
    {
        auto flag = modes.find(word);
        if (flag != modes.end())
            mode = flag->second;
        else if (!word.empty() && word[0] == '-')
        {
            error = "select: invalid flag " + word;
            return MStatus::kFailure;
        }
        else if (!host.findNode(word))
        {
            error = "No object matches name: " + word;
            return MStatus::kFailure;
        }
        else
            names.push_back(word);
    }
    // Reached only when each word has passed the loop above, so a bad flag or an unknown name
    // leaves the selection as it was.
    std::vector<std::string>& selection = host.selection();
    if (mode == "-r" || mode == "-cl")
        selection.clear();
    for (const std::string& name : names)
    {
        // Erasing first keeps a name from being held twice and moves it to the end: with a and b
        // selected, "select -add a" gives b, a. For -d the erasing is all that happens.
        std::erase(selection, name);
        if (mode != "-d")
            selection.push_back(name);
    }
    return MStatus::kSuccess;
}

/// "delete <name>..."; "duplicate [-rr] <name>...": the copies' names.
MStatus DeleteOrDuplicate(Host& host, const std::string& command, const Words& words,
                          std::string& result, std::string& error)
{
    Words names, made;
    // The -rr flag is accepted for duplicate and has no effect; delete refuses it like any other
    // flag.
    for (const std::string& word : words)
        if (command == "duplicate" && (word == "-rr" || word == "-returnRootsOnly"))
            continue;
        else if (!word.empty() && word[0] == '-')
        {
            error = command + ": invalid flag " + word;
            return MStatus::kFailure;
        }
        else
            names.push_back(word);
    if (names.empty())
    {
        error = command + ": no object given";
        return MStatus::kFailure;
    }
    // All names are checked before the first node is touched, so one unknown name stops the
    // command with the scene unchanged.
    for (const std::string& name : names)
        if (!host.findNode(name))
        {
            error = "No object matches name: " + name;
            return MStatus::kFailure;
        }
    for (const std::string& name : names)
    {
        Node* node = host.findNode(name);
        if (command == "delete")
            host.deleteNode(node);
        else if (Node* copy = host.duplicateNode(*node))
            made.push_back(copy->name);
    }
    // Only duplicate fills this list, so delete answers with an empty result.
    result = Joined(made);
    return MStatus::kSuccess;
}
} // namespace

// This list must match the branches of RunSceneCommand, whose last one takes whatever name is
// left.
bool IsSceneCommand(const std::string& name)
{
    return name == "ls" || name == "namespace" || name == "namespaceInfo" || name == "select" ||
           name == "delete" || name == "duplicate";
}

// Call it only with a name that IsSceneCommand accepts: any other would fall through to
// DeleteOrDuplicate and be run as a duplicate. On success the error text is left as it came in.
MStatus RunSceneCommand(Host& host, const std::string& name, const Words& words,
                        std::string& result, std::string& error)
{
    // Select is not given the result, so without this line a caller would still see the answer of
    // an earlier command.
    result.clear();
    if (name == "ls")
        return List(host, words, result, error);
    if (name == "namespace" || name == "namespaceInfo")
        return Namespace(host, name, words, result, error);
    if (name == "select")
        return Select(host, words, error);
    return DeleteOrDuplicate(host, name, words, result, error);
}
} // namespace mayasim
