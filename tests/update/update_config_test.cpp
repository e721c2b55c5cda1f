// The command line, update.cfg, the update description and the release notes.
#include "libbedrock/url_scrambler.h"
#include "tests/update/update_fixture.h"
#include "update/update_description.h"
#include "update/update_flags.h"
#include "update/update_presenter.h"
#include "update/update_server_config.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Each row is a whole argument list and the three flags it must give. The match is exact in case
// and blanks, so "-Update", "--update" and "-update " set nothing, and a repeated "-update" does
// no harm. The list needs at least two entries: {"-update"} alone sets nothing, while {"-update",
// "x"} sets update.
TEST(UpdateFlagsTest, ExactNamesInAnyOrderAndOnlyWithMoreThanOneArgument)
{
    struct Case {
        QStringList arguments;
        bool update, silent, startup;
    };
    const Case cases[] = {
        {{"/opt/m/update", "-update"}, true, false, false},
        {{"/opt/m/update", "-silent", "-update"}, true, true, false},
        {{"/opt/m/update", "-startup", "-silent", "-update", "-update"}, true, true, true},
        {{"/opt/m/update", "-Update", "-SILENT"}, false, false, false},
        {{"/opt/m/update", "--update", "update", "-update "}, false, false, false},
        // The program path counts as an argument too.
        {{"-update", "x"}, true, false, false},
        {{"-update"}, false, false, false},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        // A new object for each row: the parser does not clear flags, so a shared one would carry
        // true into the rows that expect false.
        UpdateFlags flags;
        ParseUpdateFlags(c.arguments, flags);
        EXPECT_EQ(flags.update, c.update) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(flags.silent, c.silent) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(flags.startup, c.startup) << c.arguments.join(' ').toStdString();
    }
    // Flags are only ever set.
    UpdateFlags flags;
    // Two calls add up: the second list does not name "-silent", yet silent must still be true
    // after it.
    ParseUpdateFlags({"u", "-silent"}, flags);
    ParseUpdateFlags({"u", "-update"}, flags);
    EXPECT_TRUE(flags.silent);
    EXPECT_TRUE(flags.update);
}

TEST(UpdateServerConfigTest, ReadsTheGroupAndRefusesDamagedFiles)
{
    // ReadConfig takes no path. It finds update.cfg through the updater settings, which this
    // object points at its own, still empty, folder.
    ProgramFolder folder("config-read");
    UpdateServerConfig record;
    // "kept" is a mark: as long as it is still there, ReadConfig has not written to the record.
    record.file = "kept";
    EXPECT_FALSE(UpdateServerConfigFiles::ReadConfig(record)) << "missing file";
    EXPECT_EQ(record.file, "kept");

    struct Case {
        const char* text;
        bool result;
        const char* file;  // the record's file afterwards
    };
    // A well-formed text without an update group is a success that leaves the record alone. A
    // group that lacks a member, has one of the wrong type or is no group at all is a failure. In
    // the row with isencrypt="0" the file value itself is good but still not stored, so the record
    // may be filled only after the whole group has passed.
    const Case cases[] = {
        {"application:{update:{server=\"http://h/u\";file=\"update.ini\";isencrypt=0;};};", true,
         "update.ini"},
        {"application:{other:{x=1;};};", true, "kept"},
        {"something = 1;", true, "kept"},
        {"application:{update:{server=\"http://h/u\";file=\"update.ini\";};};", false, "kept"},
        {"application:{update:{server=\"http://h/u\";file=7;isencrypt=0;};};", false, "kept"},
        {"application:{update:{server=\"http://h/u\";file=\"f\";isencrypt=\"0\";};};", false, "kept"},
        {"application:{update=3;};", false, "kept"},
        {"application:{update:{server=", false, "kept"},
    };
    for (const Case& c : cases) {
        WriteBytes(folder.File("update.cfg"), c.text);
        UpdateServerConfig read;
        read.file = "kept";
        EXPECT_EQ(UpdateServerConfigFiles::ReadConfig(read), c.result) << c.text;
        EXPECT_EQ(read.file, c.file) << c.text;
    }
}

TEST(UpdateServerConfigTest, UrlJoinsServerAndFileAsTheyStand)
{
    ProgramFolder folder("config-url");
    folder.WriteUpdateCfg("http://h.test/teacher/", "update.ini");
    // One slash is put between server and file whatever the server ends with, hence the double
    // slash here.
    EXPECT_EQ(UpdateServerConfigFiles().GetUrl(), L"http://h.test/teacher//update.ini");
    EXPECT_TRUE(UpdatePresenter::IsTeacherClient());

    QString scrambled;
    // Only the server is scrambled under isencrypt=1; the file name stays plain, and GetUrl must
    // restore the server before joining the two.
    UrlEncryption("http://h.test/student", scrambled);
    WriteBytes(folder.File("update.cfg"), QStringLiteral("application:{update:{server=\"%1\";file=\"d.ini\";"
                                                         "isencrypt=1;};};")
                                              .arg(scrambled)
                                              .toUtf8());
    EXPECT_EQ(UpdateServerConfigFiles().GetUrl(), L"http://h.test/student/d.ini");
    EXPECT_FALSE(UpdatePresenter::IsTeacherClient());

    WriteBytes(folder.File("update.cfg"), "broken {");
    // With a file that cannot be read both parts are empty, and only the joining slash is left.
    EXPECT_EQ(UpdateServerConfigFiles().GetUrl(), L"/");
    EXPECT_FALSE(UpdatePresenter::IsTeacherClient());
}

TEST(UpdateDescriptionTest, KeysAndTheirReading)
{
    ProgramFolder folder("description");
    QString scrambled;
    UrlEncryption("https://h.test/m.json", scrambled);
    WriteBytes(
        folder.File("update.ini"),
        QStringLiteral("[Update]\nisencrypt=1\nurl=%1\nfile=m.json\nexec=mirolan\n").arg(scrambled).toUtf8());
    UpdateDescription read = ReadUpdateDescription(folder.File("update.ini"));
    EXPECT_TRUE(read.isencrypt);
    EXPECT_EQ(ManifestUrl(read), "https://h.test/m.json");
    EXPECT_EQ(read.file, "m.json");
    EXPECT_EQ(read.exec, "mirolan");

    // These values read as false, in either case. "0.0" is the one to watch: QVariant::toBool
    // would take it as true, so the reading cannot simply be handed to it.
    for (const char* value : {"", "0", "false", "FALSE", "0.0"}) {
        WriteBytes(folder.File("update.ini"),
                   QByteArray("[Update]\nurl=http://x/m\nisencrypt=") + value + "\n");
        read = ReadUpdateDescription(folder.File("update.ini"));
        EXPECT_FALSE(read.isencrypt) << value;
        EXPECT_EQ(ManifestUrl(read), "http://x/m");
    }
    // Other text counts as true, even a word such as "yes" that is no number.
    for (const char* value : {"1", "true", "yes"}) {
        WriteBytes(folder.File("update.ini"), QByteArray("[Update]\nisencrypt=") + value + "\n");
        EXPECT_TRUE(ReadUpdateDescription(folder.File("update.ini")).isencrypt) << value;
    }
}

TEST(UpdateDescriptionTest, OnlyHttpAddressesAreFetched)
{
    EXPECT_TRUE(IsFetchableUrl("http://127.0.0.1:8080/a.zip"));
    EXPECT_TRUE(IsFetchableUrl("HTTPS://h.test/x"));
    for (const char* url : {"file:///etc/passwd", "ftp://h.test/x", "qrc:/x", "data:,x", "/abs/path", "",
                            "http:///nohost", "javascript:alert(1)"})
        EXPECT_FALSE(IsFetchableUrl(url)) << url;
}

TEST(ReleaseNotesTest, BarsAndDoubleBlanksBecomeLineBreaks)
{
    EXPECT_EQ(UpdatePresenter::FormatReleaseNotes("a|b"), "a\nb");
    // Blanks are taken in pairs from the left. Four blanks are two pairs and give two line breaks;
    // three are one pair and a single blank, which stays in front of "b".
    EXPECT_EQ(UpdatePresenter::FormatReleaseNotes("a    b"), "a\n\nb");
    EXPECT_EQ(UpdatePresenter::FormatReleaseNotes("a   b"), "a\n b");
    EXPECT_EQ(UpdatePresenter::FormatReleaseNotes("1.修复|2.新增  3.改进"), "1.修复\n2.新增\n3.改进");
    EXPECT_EQ(UpdatePresenter::FormatReleaseNotes("one two"), "one two");
}

}  // namespace
}  // namespace velqo::test
