#include "libbedrock/update_manifest.h"
#include "libbedrock/url_scrambler.h"
#include "tests/support/test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velqo {
namespace {

std::wstring Md5Of(const QByteArray& content)
{
    return QString(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()).toStdWString();
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

std::vector<std::wstring> Names(const std::vector<FileProperties>& files)
{
    std::vector<std::wstring> names;
    for (const FileProperties& file : files)
        names.push_back(file.file_name);
    return names;
}

QString FileObject(const QString& name, const std::wstring& digest)
{
    return QString(R"({"file_name":"%1","digests":"%2","url":"u"})")
        .arg(name, QString::fromStdWString(digest));
}

TEST(ManifestWalk, OrdersByNameIgnoringCaseWithAbsolutePathsAndDigests)
{
    const QString root = test::TestEnvironment::MakeFolder("walk");
    WriteFile(root + "/B.txt", "bee");
    WriteFile(root + "/a.txt", "ay");
    WriteFile(root + "/.hidden", "no");
    WriteFile(root + "/Sub/c.bin", "sea");

    DirectoryTreeQtImpl tree;
    GetDirectoryTreeFromLocal(root.toStdWString(), L"", &tree);
    EXPECT_EQ(tree.GetDirectoryName(), L"rootdir");
    const auto& files = tree.GetFilePropertielist();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].file_name, (root + "/a.txt").toStdWString());
    EXPECT_EQ(files[1].file_name, (root + "/B.txt").toStdWString());
    EXPECT_EQ(files[0].digests, Md5Of("ay"));
    EXPECT_EQ(files[1].digests, Md5Of("bee"));

    tree.directory_first();
    ASSERT_FALSE(tree.directory_is_done());
    DirectoryTree& sub = tree.directory_current_item();
    EXPECT_EQ(sub.GetDirectoryName(), (root + "/Sub").toStdWString());
    ASSERT_EQ(sub.GetFilePropertielist().size(), 1u);
    EXPECT_EQ(sub.GetFilePropertielist()[0].digests, Md5Of("sea"));
    tree.directory_next();
    EXPECT_TRUE(tree.directory_is_done());
}

// Local installation: rootdir with x.dll and copy.dll, plugins/p.so.
class ManifestDiff : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = test::TestEnvironment::MakeFolder("install");
        WriteFile(root + "/x.dll", "one");
        WriteFile(root + "/copy.dll", "two");
        WriteFile(root + "/plugins/p.so", "three");
        GetDirectoryTreeFromLocal(root.toStdWString(), L"", &local);
    }

    std::vector<std::wstring> Changed(const QString& manifest)
    {
        DirectoryTree remote;
        EXPECT_TRUE(ParseJsonTree(manifest.toStdWString(), &remote));
        std::vector<FileProperties> list;
        EXPECT_EQ(GetDirectoryFileList(&remote, &local, &list), 0);
        EXPECT_TRUE(NextDirectory(&remote, &local, &list));
        return Names(list);
    }

    DirectoryTreeQtImpl local;
};

TEST_F(ManifestDiff, ListsByDigestFolderByFolder)
{
    const QString manifest =
        QString(
            R"({"header":{"version":"1","detail":"d"},"data":{"dir_name":"rootdir","file_list":[%1,%2,%3,%4,%5],)"
            R"("next":[{"dir_name":"plugins","file_list":[%6,%7],)"
            R"("next":[{"dir_name":"deep","file_list":[%8]}]},)"
            R"({"dir_name":"missing","file_list":[%9]}]}})")
            .arg(FileObject("x.dll", Md5Of("one")), FileObject("renamed.dll", Md5Of("two")),
                 FileObject("new.dll", Md5Of("new")), FileObject("empty.dll", L""),
                 FileObject("upper.dll", L"ABCDEF0123456789ABCDEF0123456789"),
                 FileObject("p.so", Md5Of("three")), FileObject("q.so", Md5Of("q")),
                 FileObject("d.so", Md5Of("three")))
            .arg(FileObject("m.so", Md5Of("one")));
    EXPECT_EQ(Changed(manifest),
              (std::vector<std::wstring>{L"new.dll", L"empty.dll", L"upper.dll", L"q.so", L"d.so", L"m.so"}));
}

TEST_F(ManifestDiff, RootNotNamedRootdirListsEverything)
{
    const QString manifest =
        QString(R"({"data":{"dir_name":"other","file_list":[%1]}})").arg(FileObject("x.dll", Md5Of("one")));
    EXPECT_EQ(Changed(manifest), (std::vector<std::wstring>{L"x.dll"}));
}

TEST(ManifestDigest, EmptyDigestsNeverMatchEachOther)
{
    DirectoryTree remote(L"rootdir"), local(L"rootdir");
    FileProperties file;
    file.file_name = L"a";
    remote.AddFile(file);
    local.AddFile(file);
    std::vector<FileProperties> list;
    GetDirectoryFileList(&remote, &local, &list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(IsFileExist(L"", &local));
}

TEST(ManifestSearch, FindsByLastComponentDepthFirst)
{
    DirectoryTree root(L"rootdir"), a(L"/x/a"), b(L"/x/a/b"), b2(L"/y/b"), trailing(L"/z/c/");
    a.AddDirectoryTree(b);
    root.AddDirectoryTree(a);
    root.AddDirectoryTree(b2);
    root.AddDirectoryTree(trailing);
    DirectoryTree found(L"untouched");
    ASSERT_TRUE(GetDirectoryTreeByName(L"b", &root, &found));
    EXPECT_EQ(found.GetDirectoryName(), L"/x/a/b");
    EXPECT_FALSE(GetDirectoryTreeByName(L"c", &root, &found));
    EXPECT_TRUE(GetDirectoryTreeByName(L"", &root, &found));
    EXPECT_FALSE(GetDirectoryTreeByName(L"nothing", &root, &found));

    DirectoryTree probe(L"/y/b");
    EXPECT_TRUE(IsDirectoryExist(&probe, &root));
    probe.SetDirectoryName(L"b");
    EXPECT_FALSE(IsDirectoryExist(&probe, &root));
}

TEST(ManifestReader, ToleratesMissingPartsAndRejectsBadJson)
{
    DirectoryTree tree(L"before");
    EXPECT_TRUE(ParseJsonTree(L"[]", &tree));
    EXPECT_EQ(tree.GetDirectoryName(), L"before");
    EXPECT_TRUE(tree.GetFilePropertielist().empty());
    EXPECT_FALSE(ParseJsonTree(L"{", &tree));
    EXPECT_TRUE(ParseJsonTree(L"{\"data\":3}", &tree));
    EXPECT_EQ(tree.GetDirectoryName(), L"before");

    DirectoryTree read;
    ASSERT_TRUE(
        ParseJsonTree(LR"({"data":{"file_list":[7,{"file_name":"f"}],"next":[1,{"dir_name":"n"}]}})", &read));
    EXPECT_EQ(read.GetDirectoryName(), L"");
    ASSERT_EQ(read.GetFilePropertielist().size(), 1u);
    EXPECT_EQ(read.GetFilePropertielist()[0].digests, L"");
    read.directory_first();
    EXPECT_EQ(read.directory_current_item().GetDirectoryName(), L"");  // the number
    read.directory_next();
    EXPECT_EQ(read.directory_current_item().GetDirectoryName(), L"n");

    DirectoryTree other;
    EXPECT_EQ(JsonTreeIterator(QJsonValue(5), &other), int(QJsonValue::Double));
    EXPECT_EQ(JsonTreeIterator(QJsonObject{{"dir_name", "x"}}, &other), 5);
}

TEST(ManifestReader, RefusesAManifestWithAnyUnsafeFileName)
{
    const std::wstring unsafe_names[] = {L"../evil", L"a/../../x", L"/abs", LR"(a\\b)", L"C:x", L"", L".."};
    for (const std::wstring& name : unsafe_names) {
        SCOPED_TRACE(QString::fromStdWString(name).toStdString());
        // The unsafe entry sits beside good ones, at the top or in a folder.
        const std::wstring at_top =
            LR"({"data":{"dir_name":"rootdir","file_list":[{"file_name":"ok.so"},)"
            LR"({"file_name":")" +
            name + LR"("},{"file_name":"ok2.so"}]}})";
        const std::wstring in_folder =
            LR"({"data":{"dir_name":"rootdir","file_list":[{"file_name":"ok.so"}],)"
            LR"("next":[{"dir_name":"skins","file_list":[{"file_name":")" +
            name + LR"("}]}]}})";
        for (const std::wstring& text : {at_top, in_folder}) {
            DirectoryTree tree(L"before");
            EXPECT_FALSE(ParseJsonTree(text, &tree));
            EXPECT_EQ(tree.GetDirectoryName(), L"before");
            EXPECT_TRUE(tree.GetFilePropertielist().empty());
        }
    }
}

TEST(ManifestReader, MakesFolderNamesSafe)
{
    const std::wstring text =
        LR"({"data":{"dir_name":"../up","file_list":[{"file_name":"ok.dll"}],)"
        LR"("next":[{"dir_name":"/etc"},{"dir_name":"9b2f-uuid"}]}})";
    DirectoryTree tree;
    ASSERT_TRUE(ParseJsonTree(text, &tree));
    EXPECT_EQ(Names(tree.GetFilePropertielist()), (std::vector<std::wstring>{L"ok.dll"}));
    EXPECT_EQ(tree.GetDirectoryName(), L"___up");
    tree.directory_first();
    EXPECT_EQ(tree.directory_current_item().GetDirectoryName(), L"_etc");
    tree.directory_next();
    EXPECT_EQ(tree.directory_current_item().GetDirectoryName(), L"9b2f-uuid");

    DirectoryTree iterated;
    JsonTreeIterator(
        QJsonDocument::fromJson(R"({"file_list":[{"file_name":"../x"},{"file_name":"y"}]})").object(),
        &iterated);
    EXPECT_EQ(Names(iterated.GetFilePropertielist()), (std::vector<std::wstring>{L"y"}));
}

TEST(ManifestReader, CapsDepthEntriesAndSize)
{
    QString deep = R"({"dir_name":"leaf"})";
    for (int i = 0; i < kMaxManifestDepth + 2; ++i)
        deep = QString(R"({"dir_name":"d","next":[%1]})").arg(deep);
    DirectoryTree tree(L"before");
    EXPECT_FALSE(ParseJsonTree(QString(R"({"data":%1})").arg(deep).toStdWString(), &tree));
    EXPECT_EQ(tree.GetDirectoryName(), L"before");

    QString many = R"({"data":{"file_list":[)";
    for (int i = 0; i <= kMaxManifestEntries; ++i)
        many += QString(R"({"file_name":"f%1"},)").arg(i);
    many += "{}]}}";
    EXPECT_FALSE(ParseJsonTree(many.toStdWString(), &tree));
    EXPECT_TRUE(tree.GetFilePropertielist().empty());

    const std::wstring huge = L"[\"" + std::wstring(kMaxManifestBytes, L'x') + L"\"]";
    EXPECT_FALSE(ParseJsonTree(huge, &tree));

    const QString path = test::TestEnvironment::MakeFolder("manifest-size") + "/big.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxManifestBytes + 1));
    file.close();
    EXPECT_FALSE(GetDirectoryTreeFromConfigFile(path.toStdWString(), &tree));
    EXPECT_FALSE(GetDirectoryTreeFromConfigFile(L"/nonexistent/manifest", &tree));
}

TEST(ManifestWriter, WritesSortedIndentedJsonThatReadsBack)
{
    const QString root = test::TestEnvironment::MakeFolder("publish");
    WriteFile(root + "/app", "binary");
    WriteFile(root + "/lib/libx.so", "library");
    const QString manifest = test::TestEnvironment::MakeFolder("publish-out") + "/manifest.json";
    DirectoryTreeWriteFile(root.toStdWString(), manifest.toStdWString());

    QFile file(manifest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("{\n    \"data\": {\n        \"dir_name\": "));
    EXPECT_LT(text.indexOf("\"data\""), text.indexOf("\"header\""));
    EXPECT_LT(text.indexOf("\"digests\""), text.indexOf("\"file_name\""));
    EXPECT_LT(text.indexOf("\"file_name\""), text.indexOf("\"url\""));
    EXPECT_TRUE(
        text.contains("\"detail\": \"New version：Velqo 0.0.0.1\",\n        \"version\": \"0.0.0.1\""));

    DirectoryTree read;
    ASSERT_TRUE(GetDirectoryTreeFromConfigFile(manifest.toStdWString(), &read));
    ASSERT_EQ(read.GetFilePropertielist().size(), 1u);
    const FileProperties& app = read.GetFilePropertielist()[0];
    EXPECT_EQ(app.file_name, L"app");
    EXPECT_EQ(app.digests, Md5Of("binary"));
    QString address;
    UrlDecryption(QString::fromStdWString(app.url), address);
    EXPECT_EQ(address.toStdWString(), ManifestDownloadBase() + L"app");

    read.directory_first();
    ASSERT_FALSE(read.directory_is_done());
    const FileProperties& lib = read.directory_current_item().GetFilePropertielist().at(0);
    EXPECT_EQ(lib.file_name, L"libx.so");
    EXPECT_EQ(lib.digests, Md5Of("library"));
}

TEST(ManifestWriter, ToJsonSetsThePlainAddressOnTheEntry)
{
    DirectoryTree tree(L"rootdir");
    FileProperties file;
    file.file_name = L"/opt/app/tool.bin";
    tree.AddFile(file);
    QJsonObject json;
    DirectoryTreeToJson(&tree, &json);
    EXPECT_EQ(tree.GetFilePropertielist()[0].url, ManifestDownloadBase() + L"tool.bin");
    const QJsonObject entry = json["file_list"].toArray().at(0).toObject();
    EXPECT_EQ(entry["file_name"].toString(), "tool.bin");
    EXPECT_NE(entry["url"].toString().toStdWString(), ManifestDownloadBase() + L"tool.bin");
}

}  // namespace
}  // namespace velqo
