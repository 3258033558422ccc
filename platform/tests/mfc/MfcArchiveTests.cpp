#include "platform/mfc/afx.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// ---- classes of the tests ----

class CShape : public CObject
{
    DECLARE_SERIAL(CShape)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_name << m_next;
        else
        {
            ar >> m_name;
            CObject* next = nullptr;
            ar >> next;
            m_next = static_cast<CShape*>(next);
        }
    }
    CString m_name;
    CShape* m_next = nullptr;
};
IMPLEMENT_SERIAL(CShape, CObject, 2)

class CCircle : public CShape
{
    DECLARE_SERIAL(CCircle)
public:
    void Serialize(CArchive& ar) override
    {
        CShape::Serialize(ar);
        if (ar.IsStoring())
            ar << m_radius;
        else
            ar >> m_radius;
    }
    double m_radius = 0;
};
IMPLEMENT_SERIAL(CCircle, CShape, 1)

// Versionable: reads any schema and reports it.
class CVersioned : public CObject
{
    DECLARE_SERIAL(CVersioned)
public:
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring())
            m_schemaRead = ar.GetObjectSchema();
    }
    UINT m_schemaRead = 0;
};
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 7)

class CPlain : public CObject
{
    DECLARE_DYNAMIC(CPlain)
};
IMPLEMENT_DYNAMIC(CPlain, CObject)

namespace
{
/// Runs the statement and returns the cause of the CFileException or
/// CArchiveException it throws (-1 when none, -2 for another kind).
template <class F> int CauseOf(F&& f)
{
    try
    {
        f();
    }
    catch (CException* e)
    {
        int cause = -2;
        if (auto* fe = DYNAMIC_DOWNCAST(CFileException, e))
            cause = fe->m_cause;
        else if (auto* ae = DYNAMIC_DOWNCAST(CArchiveException, e))
            cause = ae->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = mrvtest::MakeUniqueFolder("mrv-mfc-file-");
        ASSERT_FALSE(folder_.empty());
        path_ = folder_ + "/data.bin";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (ec)
            ADD_FAILURE() << "could not remove " << folder_ << ": " << ec.message();
    }
    std::vector<unsigned char> Bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::vector<unsigned char>& bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string folder_, path_;
};

TEST(RuntimeClassTest, KindsAndDynamicCreation)
{
    CCircle circle;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CPlain)));
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_pBaseClass, RUNTIME_CLASS(CShape));
    EXPECT_TRUE(circle.IsSerializable());

    CObject* made = CRuntimeClass::CreateObject("CCircle");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_NE(DYNAMIC_DOWNCAST(CShape, made), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CPlain, made), nullptr);
    delete made;

    // Dynamic classes have no creation; unknown names give nothing.
    EXPECT_EQ(RUNTIME_CLASS(CPlain)->CreateObject(), nullptr);
    EXPECT_FALSE(CPlain().IsSerializable());
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), RUNTIME_CLASS(CShape));
    // The framework's own classes are registered too.
    EXPECT_EQ(CRuntimeClass::FromName("CWinApp"), RUNTIME_CLASS(CWinApp));
    EXPECT_TRUE(RUNTIME_CLASS(CFileException)->IsDerivedFrom(RUNTIME_CLASS(CException)));
}

TEST_F(FileTest, ValuesRoundTripInLittleEndianLayout)
{
    {
        CFile file(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << BYTE(0xAB) << WORD(0x1234) << DWORD(0xDEADBEEF) << -2 << short(-3) << 1.5f << -0.25
           << CString("ab") << CString(std::string(300, 'x')) << CPoint(7, -8) << 5L;
        ar.WriteString("line one\r\nline two\n");
        ar.Close();
    }
    std::vector<unsigned char> bytes = Bytes();
    // Layout computed by hand: values little-endian, strings with a length prefix.
    std::vector<unsigned char> head = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE,
                                       0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0x00, 0x00, 0xC0,
                                       0x3F, 0,    0,    0,    0,    0,    0,    0xD0,
                                       0xBF, 2,    'a',  'b',  0xFF, 0x2C, 0x01};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(head.size())), head);
    EXPECT_EQ(bytes.size(), head.size() + 300 + 8 + 4 + 19);

    CFile file(path_.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    BYTE b;
    WORD w;
    DWORD d;
    int i;
    short s;
    float f;
    double g;
    CString a, big;
    CPoint p;
    long l;
    ar >> b >> w >> d >> i >> s >> f >> g >> a >> big >> p >> l;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xDEADBEEF);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(g, -0.25);
    EXPECT_EQ(a, "ab");
    EXPECT_EQ(big.GetLength(), 300);
    EXPECT_EQ(p, CPoint(7, -8));
    EXPECT_EQ(l, 5);
    CString line;
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, "line one");
    char buffer[6];
    EXPECT_STREQ(ar.ReadString(buffer, sizeof buffer), "line ");
    EXPECT_STREQ(ar.ReadString(buffer, sizeof buffer), "two\n");
    EXPECT_FALSE(ar.ReadString(line));
    EXPECT_EQ(CauseOf([&] { ar >> b; }), CArchiveException::endOfFile);
    EXPECT_EQ(CauseOf([&] { ar << b; }), CArchiveException::readOnly);
}

TEST_F(FileTest, ObjectGraphsKeepSharingAndCycles)
{
    {
        CCircle* a = new CCircle;
        CShape* b = new CShape;
        a->m_name = "a";
        a->m_radius = 2.5;
        b->m_name = "b";
        a->m_next = b;
        b->m_next = a; // a cycle
        CFile file(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << a << b << static_cast<CObject*>(nullptr);
        ar.Close();
        delete a;
        delete b;
    }
    CFile file(path_.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CShape* a = nullptr;
    CShape* b = nullptr;
    CObject* none = reinterpret_cast<CObject*>(1);
    ar >> a >> b >> none;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(a->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(static_cast<CCircle*>(a)->m_radius, 2.5);
    EXPECT_EQ(a->m_name, "a");
    EXPECT_EQ(a->m_next, b);
    EXPECT_EQ(b->m_next, a);
    delete a;
    delete b;
}

TEST_F(FileTest, DamagedArchivesAreRefused)
{
    auto load = [&](const std::vector<unsigned char>& bytes, const CRuntimeClass* requested)
    {
        WriteBytes(bytes);
        return CauseOf(
            [&]
            {
                CFile file(path_.c_str(), CFile::modeRead);
                CArchive ar(&file, CArchive::load);
                CObject* object = ar.ReadObject(requested);
                delete object;
            });
    };
    auto name = [](const std::string& n)
    {
        std::vector<unsigned char> v = {0xFF, 0xFF, 2, 0, (unsigned char)n.size(), 0};
        for (char c : n)
            v.push_back((unsigned char)c);
        return v;
    };
    // A class nobody registered.
    EXPECT_EQ(load(name("CNowhere"), nullptr), CArchiveException::badClass);
    // A known class that is not the one asked for.
    std::vector<unsigned char> shape = name("CShape");
    shape.insert(shape.end(), {0, 0});
    EXPECT_EQ(load(shape, RUNTIME_CLASS(CCircle)), CArchiveException::badClass);
    // Another schema of a class that is not versionable.
    std::vector<unsigned char> schema = name("CShape");
    schema[2] = 9;
    EXPECT_EQ(load(schema, nullptr), CArchiveException::badSchema);
    // References to items that were never read.
    EXPECT_EQ(load({0x05, 0x00}, nullptr), CArchiveException::badIndex);
    EXPECT_EQ(load({0x01, 0x80}, nullptr), CArchiveException::badIndex);
    EXPECT_EQ(load({0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}, nullptr), CArchiveException::badIndex);
    // A class name of bogus length, and truncations at every byte.
    EXPECT_EQ(load({0xFF, 0xFF, 2, 0, 0xFF, 0xFF}, nullptr), CArchiveException::badClass);
    std::vector<unsigned char> full = name("CShape");
    full.insert(full.end(), {1, 'x', 0, 0});
    EXPECT_EQ(load(full, nullptr), -1);
    for (size_t n = 1; n < full.size(); ++n)
        EXPECT_EQ(load(std::vector<unsigned char>(full.begin(), full.begin() + long(n)), nullptr),
                  CArchiveException::endOfFile)
            << n;
    // A string claiming 4 GB gives an error, not a 4 GB allocation.
    WriteBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
    EXPECT_NE(CauseOf(
                  [&]
                  {
                      CFile file(path_.c_str(), CFile::modeRead);
                      CArchive ar(&file, CArchive::load);
                      CString s;
                      ar >> s;
                  }),
              -1);
    WriteBytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00, 'a', 'b'});
    EXPECT_EQ(CauseOf(
                  [&]
                  {
                      CFile file(path_.c_str(), CFile::modeRead);
                      CArchive ar(&file, CArchive::load);
                      CString s;
                      ar >> s;
                  }),
              CArchiveException::endOfFile);
}

TEST_F(FileTest, VersionableSchemaIsReported)
{
    WriteBytes({0xFF, 0xFF, 3, 0, 10, 0, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'e', 'd'});
    CFile file(path_.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CVersioned* v = nullptr;
    ar >> v;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_schemaRead, 3u);
    delete v;
}

TEST_F(FileTest, FileOperationsAndErrors)
{
    std::string missing = folder_ + "/missing.bin";
    CFileException error;
    CFile file;
    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, missing.c_str());
    char text[200];
    EXPECT_TRUE(error.GetErrorMessage(text, sizeof text));
    EXPECT_EQ(std::string(text), missing + " was not found.");
    EXPECT_EQ(CauseOf([&] { CFile f(missing.c_str(), CFile::modeRead); }),
              CFileException::fileNotFound);
    EXPECT_EQ(CauseOf([&] { CFile f(folder_.c_str(), CFile::modeRead); }),
              CFileException::accessDenied);
    EXPECT_EQ(CauseOf(
                  [&] {
                      CFile f((folder_ + "/no/such/folder/x").c_str(),
                              CFile::modeCreate | CFile::modeWrite);
                  }),
              CFileException::badPath);

    ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetFilePath(), path_.c_str());
    EXPECT_EQ(file.GetFileName(), "data.bin");
    EXPECT_EQ(file.GetFileTitle(), "data");
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 8), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(CauseOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buf, 8), 3u);
    file.Flush();
    file.Close();
    // Reopening without truncation keeps the content; with it the file is emptied.
    CFile keep(path_.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(keep.GetLength(), 3u);
    CFile::Rename(path_.c_str(), (path_ + ".old").c_str());
    EXPECT_EQ(CauseOf([&] { CFile::Remove(path_.c_str()); }), CFileException::fileNotFound);
    CFile::Remove((path_ + ".old").c_str());
}

TEST(MemFileTest, GrowsAndFeedsArchives)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store, 128);
        for (int i = 0; i < 1000; ++i)
            ar << i;
    } // flushed by the destructor
    EXPECT_EQ(mem.GetLength(), 4000u);
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load, 128);
    int sum = 0, v = 0;
    for (int i = 0; i < 10; ++i)
    {
        ar >> v;
        sum += v;
    }
    // A loading archive's Flush gives back what it read ahead.
    EXPECT_EQ(mem.GetPosition(), 128u);
    ar.Flush();
    EXPECT_EQ(mem.GetPosition(), 40u);
    for (int i = 10; i < 1000; ++i)
    {
        ar >> v;
        sum += v;
    }
    EXPECT_EQ(sum, 999 * 1000 / 2);

    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile view(fixed, sizeof fixed);
    EXPECT_EQ(view.GetLength(), 4u);
    view.Seek(2, CFile::begin);
    view.Write("\x09", 1);
    EXPECT_EQ(fixed[2], 9);
    view.Seek(0, CFile::end);
    EXPECT_EQ(CauseOf([&] { view.Write("x", 1); }), CFileException::diskFull);
    BYTE* block = mem.Detach();
    EXPECT_EQ(mem.GetLength(), 0u);
    free(block);
}
} // namespace
