// MSelectionList: nodes picked by name.
#pragma once

#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

#include <vector>

class MSelectionList
{
public:
    /// Fails when no node bears the name.
    MStatus add(const MString& name);
    unsigned int length() const { return static_cast<unsigned int>(m_nodes.size()); }
    MStatus getDependNode(unsigned int index, MObject& node) const;

private:
    std::vector<mayasim::Node*> m_nodes;
};
