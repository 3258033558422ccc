// MTypeId: the number of a node type.
#pragma once

class MTypeId
{
public:
    explicit MTypeId(unsigned int id = 0) : m_id(id) {}
    unsigned int id() const { return m_id; }
    bool operator==(const MTypeId& other) const { return m_id == other.m_id; }

private:
    unsigned int m_id;
};
