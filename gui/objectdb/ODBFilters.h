// Contents filters: which objects of a database a listing shows.
#pragma once

#include "gui/objectdb/ObjectDatabase.h"

#include "base/RegularExpression.h"

/// Decides for one mediator whether its object is shown.
class ODB_ContentsFilter : public GStreamable
{
public:
    ODB_ContentsFilter() = default;
    ~ODB_ContentsFilter() override;
    /// 1 keeps the mediator, 0 drops it.
    virtual int accept(const ODB_Mediator& mediator) const = 0;

    G_DECLARE_META()
};

/// Keeps objects whose names match a pattern (see RegularExpression).
class ODB_RegularExpressionFilter : public ODB_ContentsFilter
{
public:
    explicit ODB_RegularExpressionFilter(const char* pattern = nullptr);
    ~ODB_RegularExpressionFilter() override;

    const RegularExpression& get_expression() const { return m_expression; }
    int accept(const ODB_Mediator& mediator) const override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    RegularExpression m_expression;
};

/// Keeps objects of one class. With the include flag the filter's class
/// and the classes it derives from are kept (not its subclasses). Objects
/// of classes that are not loaded are matched by name.
class ODB_ClassFilter : public ODB_ContentsFilter
{
public:
    explicit ODB_ClassFilter(const char* class_name = nullptr, unsigned char include_flag = 0);
    ODB_ClassFilter(const GMetaClass* meta, unsigned char include_flag);
    ~ODB_ClassFilter() override;

    const GMetaClass* get_class() const { return m_class; }
    const GString& get_class_name() const { return m_className; }
    unsigned char get_include_flag() const { return m_include; }
    int accept(const ODB_Mediator& mediator) const override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    const GMetaClass* m_class = nullptr;
    GString m_className;
    unsigned char m_include = 0;
};

/// Filters that all have to accept; the container owns them.
class ODB_FiltersContainer : public ODB_ContentsFilter, public GCollection
{
public:
    ODB_FiltersContainer();
    ~ODB_FiltersContainer() override;

    long insert(ODB_ContentsFilter* filter) { return GCollection::insert(filter); }
    ODB_ContentsFilter* at(long i) const
    {
        return static_cast<ODB_ContentsFilter*>(GCollection::at(i));
    }
    long getCount() const { return GCollection::getCount(); }

    int accept(const ODB_Mediator& mediator) const override;

    void shut_down() override;
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};
