/*
 * Exercises SmartUpdateManager from the published description to the download. WriteIni() and
 * Read() check how keys are found, cut and decoded, and further tests compare versions and read
 * one from a program file. The UpdateDownload fixture serves replies from a local HTTP stub and
 * seeds the target file with known content, so a test can tell a replaced file from one left
 * alone. Progress records what the download reports and can ask it to stop.
 */
#include "libbedrock/version_update.h"
#include "product_version.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace velqo {
namespace {

QString WriteIni(const QByteArray& bytes)
{
    static int counter = 0;
    const QString path = test::TestEnvironment::MakeFolder("ini") + QString("/update%1.ini").arg(++counter);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile destructor closes and flushes the file on return, so the caller can read it back
    // at once.
    return path;
}

std::wstring Read(const QString& path, const char* key)
{
    SmartUpdateManager manager;
    // The value starts out non-empty so that an expected empty result proves the reader cleared
    // it. The check on ok below applies to a missing key or file as well: both count as success
    // with an empty value.
    std::wstring value = L"stale";
    const std::wstring file = path.toStdWString();
    bool ok = false;
    if (QByteArray(key) == "version")
        ok = manager.GetVersionFromConfigFile(file, value);
    else if (QByteArray(key) == "description")
        ok = manager.GetVersionDetailFromConfigFile(file, value);
    else
        ok = manager.GetVersionIsForceFromConfigFile(file, value);
    EXPECT_TRUE(ok);
    return value;
}

TEST(UpdateDescription, ReadsLikeTheProfileReader)
{
    // Longer than the reader's limit: of these 300 characters 259 come back, as many as a
    // 260-character buffer holds beside its terminator.
    const QByteArray long_value(300, 'v');
    const QString path = WriteIni(
        "; published build\r\n[Other]\r\nversion=9.9.9.9\r\n"
        "[ update ]\r\n  Version = 2.0.1.3 \r\n"
        "description=a, b; @Variant(\\0) x=y\r\n"
        "isforce=\"1\"\r\nversion=ignored\r\nlong=" +
        long_value + "\r\n");
    // The section matches despite its spaces and lower case, the key despite its capital. The
    // version under [Other] is skipped, and of the two in the right section the first wins.
    EXPECT_EQ(Read(path, "version"), L"2.0.1.3");
    // A semicolon starts a comment only at the start of a line, so here it stays in the value, as
    // do the comma, the backslash and the second equals sign.
    EXPECT_EQ(Read(path, "description"), L"a, b; @Variant(\\0) x=y");
    // One pair of enclosing quotes is removed from the value.
    EXPECT_EQ(Read(path, "isforce"), L"1");
    EXPECT_EQ(
        QString::fromStdWString(Read(WriteIni("[Update]\ndescription=" + long_value + "\n"), "description")),
        QString(259, 'v'));
    EXPECT_EQ(Read(WriteIni("[Update]\nversion=1.0\n"), "isforce"), L"");
    EXPECT_EQ(Read("/nonexistent/update.ini", "version"), L"");
}

TEST(UpdateDescription, DecodesByMarkThenUtf8ThenGbk)
{
    const QString text = QStringLiteral("[Update]\r\ndescription=新版本：修复问题\r\n");
    const QString expected = QStringLiteral("新版本：修复问题");
    QByteArray utf16("\xff\xfe", 2);
    // size() counts 16-bit units, hence two bytes for each. They are in host order, which agrees
    // with the FF FE mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The GBK bytes carry no mark and are not valid UTF-8, so the last case gets through only by
    // the final fallback.
    const QByteArray cases[] = {
        text.toUtf8(),
        QByteArray("\xef\xbb\xbf") + text.toUtf8(),
        utf16,
        QTextCodec::codecForName("GBK")->fromUnicode(text),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(QString::fromStdWString(Read(WriteIni(bytes), "description")), expected);
}

TEST(VersionCompare, ComparesComponentsAsNumbers)
{
    const struct {
        const wchar_t* published;
        const wchar_t* local;
        bool newer;
    } cases[] = {
        {L"1.0.0.10", L"1.0.0.9", true}, {L"1.0.0.9", L"1.0.0.10", false}, {L"1.0.0.2", L"1.0.0.10", false},
        {L"2.0.1.0", L"2.0.1.0", false}, {L"2.0.1", L"2.0.1.0", false},    {L"2.0.1.1", L"2.0.1", true},
        {L"1.0.0.1", L"", true},         {L"", L"1.0.0.1", false},         {L"", L"", false},
        {L"1.0.b", L"1.0.a", true},      {L"1.0.a", L"1.0.b", false},
    };
    SmartUpdateManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (QString::fromWCharArray(c.published) + " vs " + QString::fromWCharArray(c.local)).toStdString());
        EXPECT_EQ(manager.IsNewVersion(c.published, c.local), c.newer);
    }
}

TEST(ModuleVersion, ReadsTheMarkerOfAProgramFile)
{
    SmartUpdateManager manager;
    std::wstring version = L"stale";
    // An empty path selects the build under test itself rather than failing.
    EXPECT_TRUE(manager.GetVersionFromModuleFile(L"", version));
    EXPECT_EQ(QString::fromStdWString(version), QString(MIROLAN_PRODUCT_VERSION));
    EXPECT_FALSE(manager.GetVersionFromModuleFile(L"/nonexistent/mirolan", version));
    // A failed read must also clear the output, which still holds the version from the call
    // before.
    EXPECT_TRUE(version.empty());
}

test::HttpReply Reply(const QByteArray& body, bool chunked = false, const QByteArray& redirect = {})
{
    test::HttpReply reply;
    reply.body = body;
    reply.chunked = chunked;
    reply.redirect_to = redirect;
    return reply;
}

// Counts and keeps the last progress report, and returns kE_ABORT once progress reaches
// stop_after; zero means no stop. stop_result starts at 1 so that a download which skips
// OnStopBinding cannot pass for one that ended with kS_OK.
class Progress : public IBindStatusCallback {
public:
    explicit Progress(unsigned long stop_after = 0) : stop_after_(stop_after) {}
    HRESULT OnProgress(unsigned long progress, unsigned long total, unsigned long, const wchar_t*) override
    {
        last_progress = progress;
        last_total = total;
        ++calls;
        return stop_after_ && progress >= stop_after_ ? kE_ABORT : kS_OK;
    }
    HRESULT OnStopBinding(HRESULT result, const wchar_t*) override
    {
        stop_result = result;
        return kS_OK;
    }
    unsigned long last_progress = 0;
    unsigned long last_total = 0;
    int calls = 0;
    HRESULT stop_result = 1;

private:
    unsigned long stop_after_;
};

class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = test::TestEnvironment::MakeFolder("download") + "/update.ini";
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The old content is what the failure tests look for afterwards.
        file.write("previous");
    }
    QByteArray Target() const
    {
        QFile file(target);
        // The placeholder keeps a deleted file distinct from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    test::HttpStub stub;
    QString target;
    SmartUpdateManager manager;
};

TEST_F(UpdateDownload, FollowsRedirectsAndReportsProgress)
{
    const QByteArray body(200000, 'x');
    stub.On("/moved", Reply({}, false, "/update.ini"));
    stub.On("/update.ini", Reply(body));
    manager.SetUpdateConfigFileUrl(stub.Url("/moved").toStdWString());
    Progress progress;
    ASSERT_TRUE(manager.DownloadUpdateConfigFile(target.toStdWString(), &progress));
    EXPECT_EQ(Target(), body);
    // The figures describe the final 200000-byte body, not the redirect reply that came before it.
    EXPECT_EQ(progress.last_progress, body.size());
    EXPECT_EQ(progress.last_total, body.size());
    EXPECT_EQ(progress.stop_result, kS_OK);
}

TEST_F(UpdateDownload, FailuresKeepTheOldFile)
{
    stub.On("/big", Reply(QByteArray(4 << 20, 'y')));
    manager.SetUpdateDataFileUrl(stub.Url("/missing").toStdWString());
    EXPECT_FALSE(manager.DownloadUpdateDataFile(target.toStdWString(), nullptr));
    EXPECT_EQ(Target(), "previous");

    manager.SetUpdateDataFileUrl(stub.Url("/big").toStdWString());
    // With a limit of 1 the first report of any received byte aborts the transfer; the 4 MiB body
    // leaves plenty still to come.
    Progress abort_early(1);
    EXPECT_FALSE(manager.DownloadUpdateDataFile(target.toStdWString(), &abort_early));
    EXPECT_EQ(Target(), "previous");

    // Nothing is expected to listen on port 1, so this fails at connecting, before any HTTP reply
    // exists.
    manager.SetUpdateDataFileUrl(L"http://127.0.0.1:1/refused");
    EXPECT_FALSE(manager.DownloadUpdateDataFile(target.toStdWString(), nullptr));
    EXPECT_EQ(Target(), "previous");
}

TEST_F(UpdateDownload, EmptyAddressOrPathContactsNobody)
{
    // The address has a working reply, so a failure below can come only from the empty argument,
    // and the empty request list shows that it was caught before any traffic.
    stub.On("/update.ini", Reply("x"));
    manager.SetUpdateConfigFileUrl(stub.Url("/update.ini").toStdWString());
    EXPECT_FALSE(manager.DownloadUpdateConfigFile(L"", nullptr));
    manager.SetUpdateConfigFileUrl(L"");
    EXPECT_FALSE(manager.DownloadUpdateConfigFile(target.toStdWString(), nullptr));
    EXPECT_TRUE(stub.Requests().isEmpty());
}

}  // namespace
}  // namespace velqo
