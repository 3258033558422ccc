// The field table of a node class: its fields in declaration order, each
// by name and by its place within the node, so that one table serves every
// node of the class; and the names and values of the class's enumeration
// types. A built-in class has one table, filled by its first node (see
// QvNodeClass); a node of an unknown class has one of its own, whose fields
// are the node's heap objects.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvNames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QvField;
class QvNode;
class QvSFEnum;
class QvTextInput;

class QvFieldTable
{
public:
    /// Where the fields of the table's nodes are.
    enum class Fields
    {
        InsideTheNode, ///< members: one table serves every node of a class
        OfOneNode,     ///< heap objects of the one node the table belongs to
    };

    explicit QvFieldTable(Fields fields = Fields::InsideTheNode) : m_placement(fields) {}
    QvFieldTable(const QvFieldTable&) = delete;
    QvFieldTable& operator=(const QvFieldTable&) = delete;
    ~QvFieldTable();

    /// Appends the field under the interned name.
    void addField(QvNode* node, const char* name, QvField* field);
    int getNumFields() const { return int(m_fields.size()); }
    QvSymbol getFieldName(int index) const { return m_fields[size_t(index)].name; }
    /// The field `index` of this node.
    QvField* getField(const QvNode* node, int index) const;

    /// Appends the pair (value, name) to the enumeration type; both names
    /// lose leading and trailing white space (up to 499 characters are
    /// kept). Duplicates are not checked.
    void addEnumValue(const char* typeName, const char* valueName, int32_t value);
    /// The count, values and names of the type; 0 and nulls when it has
    /// none.
    void getEnumData(const char* typeName, int& count, const int32_t*& values,
                     const QvSymbol*& names) const;
    /// Points the field at the names and values of its type.
    void getEnumData(const char* typeName, QvSFEnum& field) const;

    /// Reads "name value" pairs of the node's fields until a name that is
    /// none: an error when `unknownIsError`, else put back for the caller.
    bool readFields(QvTextInput& in, QvNode* node, bool unknownIsError) const;
    /// Reads "[type name, ...]" after "fields"; makes the fields of a node
    /// of an unknown class that has none yet.
    bool readFieldSpecs(QvTextInput& in, QvNode* node);

private:
    struct FieldEntry
    {
        QvSymbol name;
        std::ptrdiff_t offset;
        QvField* field;
    };
    struct EnumEntry
    {
        QvSymbol typeName;
        std::vector<int32_t> values;
        std::vector<QvSymbol> names;
    };
    const EnumEntry* findEnum(const char* typeName) const;

    Fields m_placement;
    std::vector<FieldEntry> m_fields;
    std::vector<std::unique_ptr<EnumEntry>> m_enums;
};
