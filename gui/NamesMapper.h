// User-visible names and categories of registered classes, read from the
// name tables in the string tables of the application and its plug-ins.
//
// Name entries:     ClassName=(User Name)   (separated by blanks)
// Category entries: [ClassA, ClassB]:Category;   "HIDDEN" hides classes from
//                   the browsers; categories may be listed in categories.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/windef.h"

#include <string>

class GMetaClass;

class NamesMapper
{
public:
    /// Reads strings firstId, firstId + 1, ... of the application's string
    /// tables while each is a name or category string.
    static void Initialize(unsigned firstId);
    /// The same from one module's string table.
    static void InitializeFromMXM(HINSTANCE module, unsigned firstId);
    /// Adds one string.
    static void Initialize(const CString& text);

    /// The user name of the class, its class name when it has none.
    static CString user_name_for(const GMetaClass& meta);
    static CString user_name_for(const GMetaClass* meta);
    /// What a person reads for a class: its user name, else words made of
    /// its class name ("FuzzyCell" reads "Fuzzy Cell"), never the name as
    /// code spells it.
    static CString readable_name_for(const GMetaClass* meta);
    /// A class name as words: a leading "G" or "G3D_" dropped, a word
    /// started at each capital after a small letter (and at the last
    /// capital of a run a small letter follows), "_" a blank; digits keep
    /// to their letters ("Line3D").
    static CString ReadableText(const char* className);
    /// The category of a class or category; empty when it has none.
    static CString category_name_for(const CString& name);
    static CString category_name_for(const GMetaClass& meta);
    static CString category_name_for(const GMetaClass* meta);
    /// No reverse lookup: always empty.
    static CString ClassNameFor(const char* userName);

    static const CString globalShadersCategory;
    static const CString hiddenClassesCategory;

    /// Forgets every table read (tests).
    static void Reset();
    /// The tables read so far; Restore puts such tables back, so that a test
    /// that reset them leaves them as it found them.
    struct Tables
    {
        std::string names, categories;
    };
    static Tables Current();
    static void Restore(const Tables& tables);
};

/// A static object of this class adds a table when its module loads.
class NamesMapperInitializer
{
public:
    explicit NamesMapperInitializer(unsigned firstId) { NamesMapper::Initialize(firstId); }
    NamesMapperInitializer(HINSTANCE module, unsigned firstId)
    {
        NamesMapper::InitializeFromMXM(module, firstId);
    }
    explicit NamesMapperInitializer(const CString& text) { NamesMapper::Initialize(text); }
};
