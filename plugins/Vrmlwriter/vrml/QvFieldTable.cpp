/*
 * Maps field names to fields and enumeration names to values, and drives the reading of a node's
 * body from that map. addField records either a distance from the start of the node or a plain
 * pointer, and getField turns the entry back into a field of the node it is given. readFieldSpecs
 * can fill an empty table from declarations in the text; readFields then looks up each name and
 * lets the field found read its own value.
 */
#include "plugins/Vrmlwriter/vrml/QvFieldTable.h"

#include "plugins/Vrmlwriter/vrml/QvFields.h"
#include "plugins/Vrmlwriter/vrml/QvInput.h"
#include "plugins/Vrmlwriter/vrml/QvNode.h"

#include <algorithm>
#include <string>

namespace
{
/// Enumeration names and types are cut to this length.
constexpr size_t kLongestEnumText = 499;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The text without its leading and trailing white space.
std::string Stripped(const char* text)
{
    // The cut comes before the trimming, so leading blanks count towards the limit.
    std::string s(text, std::min(std::char_traits<char>::length(text), kLongestEnumText));
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first]))
        ++first;
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}
} // namespace

QvFieldTable::~QvFieldTable() = default;

void QvFieldTable::addField(QvNode* node, const char* name, QvField* field)
{
    // A member's place in its node serves every node of the class; the
    // heap fields of an unknown node are kept as they are.
    const std::ptrdiff_t offset =
        m_placement == Fields::InsideTheNode
            ? reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(node)
            : 0;
    m_fields.push_back(
        {QvSymbol(name), offset, m_placement == Fields::OfOneNode ? field : nullptr});
}

// An entry with a pointer ignores `node`. Otherwise `node` must be of the same class as the one
// given to addField, because the recorded offset is applied to it unseen. The index must be from 0
// to getNumFields() - 1.
QvField* QvFieldTable::getField(const QvNode* node, int index) const
{
    const FieldEntry& entry = m_fields[size_t(index)];
    if (entry.field)
        return entry.field;
    return reinterpret_cast<QvField*>(
        const_cast<char*>(reinterpret_cast<const char*>(node) + entry.offset));
}

const QvFieldTable::EnumEntry* QvFieldTable::findEnum(const char* typeName) const
{
    const QvSymbol type(Stripped(typeName));
    for (const auto& entry : m_enums)
        if (entry->typeName == type)
            return entry.get();
    return nullptr;
}

void QvFieldTable::addEnumValue(const char* typeName, const char* valueName, int32_t value)
{
    EnumEntry* entry = const_cast<EnumEntry*>(findEnum(typeName));
    if (!entry)
    {
        m_enums.push_back(std::make_unique<EnumEntry>());
        entry = m_enums.back().get();
        entry->typeName = QvSymbol(Stripped(typeName));
    }
    // Both lists grow in step: names[i] belongs to values[i].
    entry->values.push_back(value);
    entry->names.push_back(QvSymbol(Stripped(valueName)));
}

void QvFieldTable::getEnumData(const char* typeName, int& count, const int32_t*& values,
                               const QvSymbol*& names) const
{
    const EnumEntry* entry = findEnum(typeName);
    count = entry ? int(entry->values.size()) : 0;
    values = entry ? entry->values.data() : nullptr;
    names = entry ? entry->names.data() : nullptr;
}

// The field keeps raw pointers into the type's vectors and a copy of the count. Call this after
// the last addEnumValue for the type, since a later one may move the vectors and leave the field
// with dangling pointers.
void QvFieldTable::getEnumData(const char* typeName, QvSFEnum& field) const
{
    getEnumData(typeName, field.numEnums, field.enumValues, field.enumNames);
}

bool QvFieldTable::readFields(QvTextInput& in, QvNode* node, bool unknownIsError) const
{
    // A table without fields takes nothing from the input, even when `unknownIsError` is set.
    if (m_fields.empty())
        return true;
    for (;;)
    {
        QvText name;
        // An empty name means that the next character starts no identifier, such as the closing
        // brace; it stays unread for the caller.
        if (!in.readIdentifier(name) || name.empty())
            return true;
        const QvSymbol symbol(name);
        int index = -1;
        // The search stops at the first match, so of two fields with one name the earlier is read.
        for (size_t i = 0; i < m_fields.size() && index < 0; ++i)
            if (m_fields[i].name == symbol)
                index = int(i);
        if (index >= 0)
        {
            if (!getField(node, index)->read(in, name.c_str()))
                return false;
            continue;
        }
        if (unknownIsError)
        {
            reportReadError(in, "Unknown field \"%s\"", name.c_str());
            return false;
        }
        in.putBack(name.c_str());
        return true;
    }
}

bool QvFieldTable::readFieldSpecs(QvTextInput& in, QvNode* node)
{
    char c = 0;
    if (!in.read(c) || c != '[')
        return false;
    if (!in.read(c))
        return false;
    if (c == ']')
        return true;
    in.putBack(c);
    // Decided once before the loop: the first addField makes the table non-empty, so a test inside
    // the loop would stop after one field. When it is false, the declarations are parsed and
    // otherwise ignored.
    const bool making = !node->isBuiltIn() && m_fields.empty();
    for (;;)
    {
        QvText type, name;
        if (!in.readIdentifier(type) || !in.readIdentifier(name) || type.empty() || name.empty())
            return false;
        if (making)
        {
            QvField* field = QvField::createByTypeName(type.c_str());
            if (!field)
            {
                reportReadError(in, "Unknown field type \"%s\"", type.c_str());
                return false;
            }
            field->attach(node);
            addField(node, name.c_str(), field);
        }
        if (!in.read(c))
            return false;
        if (c == ',')
        {
            if (!in.read(c))
                return false;
            // A comma may stand before the closing bracket, as in "[SFFloat a, ]".
            if (c == ']')
                return true;
            in.putBack(c);
            continue;
        }
        return c == ']';
    }
}
