/*
 * Checks the software inventory that is read from a dpkg status file. A test writes status text to
 * a file, hands its path to a scanner and calls ExecuteQuery, which sorts the installed packages
 * into programs and system patches by their names. The getters then append one field per record to
 * the caller's vector. Records pile up inside the scanner, so the query has to run before the
 * getters, and once only. The parser and the text decoder underneath are also tested directly.
 */
#include "hostprobe/soft_info_win_impl.h"

#include "hostprobe/dpkg_status_reader.h"
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;

std::string WriteFixture(const std::string& folder, const std::string& text)
{
    std::string path =
        test::TestEnvironment::MakeFolder(QString::fromStdString(folder)).toStdString() + "/status";
    // Binary mode keeps the bytes as given, including those that are not valid UTF-8. The
    // temporary stream closes at the end of the statement, so the file is complete before its path
    // is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The blank line at the end closes the stanza, so results can simply be joined into one file.
std::string Stanza(const std::string& package, const std::string& maintainer = "A",
                   const std::string& status = "install ok installed")
{
    return "Package: " + package + "\nStatus: " + status + "\nVersion: 1.0\nMaintainer: " + maintainer +
           "\n\n";
}

TEST(SoftInfoWinImplTest, PatchRuleNeedsACapitalKThenACapitalB)
{
    struct Case {
        std::wstring key;
        bool patch;
    };
    // Only the first two characters count, and their case matters. "KB" alone is enough, "AKB1"
    // has the letters in the wrong place, and "K" and the empty key must be refused without
    // reading past their end.
    for (const Case& c :
         {Case{L"KB2999226", true}, Case{L"KB", true}, Case{L"kb2999226", false}, Case{L"Kb1", false},
          Case{L"kB1", false}, Case{L"K", false}, Case{L"", false}, Case{L"AKB1", false}}) {
        EXPECT_EQ(SoftInfoWinImpl::IsSystemPatchKey(c.key), c.patch)
            << std::string(c.key.begin(), c.key.end());
    }
}

TEST(SoftInfoWinImplTest, SplitsPatchesFromProgramsInFileOrder)
{
    std::string path =
        WriteFixture("kb", Stanza("KB2999226") + Stanza("kb2999226") + Stanza("Kb1") + Stanza("K"));
    SoftInfoWinImpl scanner(path);
    scanner.ExecuteQuery();
    std::vector<std::wstring> programs;
    scanner.GetSoftName(programs);
    EXPECT_THAT(programs, ElementsAre(L"kb2999226", L"Kb1", L"K"));
    std::vector<std::wstring> patches;
    scanner.GetSystemPatchesName(patches);
    EXPECT_THAT(patches, ElementsAre(L"KB2999226"));
    EXPECT_EQ(scanner.GetSystemPatchesInfo().size(), 1u);
}

TEST(SoftInfoWinImplTest, PublishersAreAppendedOnceEachEmptyIncluded)
{
    // The fourth stanza has neither Status nor Maintainer. It still counts as a program and
    // contributes the empty publisher.
    std::string path = WriteFixture("publishers", Stanza("one", "A") + Stanza("two", "B") +
                                                      Stanza("three", "A") + "Package: four\nVersion: 2\n\n");
    SoftInfoWinImpl scanner(path);
    scanner.ExecuteQuery();
    std::vector<std::wstring> publishers;
    scanner.GetPublisher(publishers);
    EXPECT_THAT(publishers, ElementsAre(L"A", L"B", L""));

    // Duplicates are also checked against what the caller already had: B is not added again, and
    // the new names follow it.
    std::vector<std::wstring> existing{L"B"};
    scanner.GetPublisher(existing);
    EXPECT_THAT(existing, ElementsAre(L"B", L"A", L""));
}

TEST(SoftInfoWinImplTest, RunningTheScanTwiceAppendsEverythingAgain)
{
    std::string path = WriteFixture("twice", Stanza("one") + Stanza("KB1"));
    SoftInfoWinImpl scanner(path);
    scanner.ExecuteQuery();
    // The second query does not clear the first one's records, so one program and one patch become
    // two of each.
    scanner.ExecuteQuery();
    EXPECT_EQ(scanner.GetSoftInfo().size(), 2u);
    EXPECT_EQ(scanner.GetSystemPatchesInfo().size(), 2u);
}

TEST(SoftInfoWinImplTest, ParsesContinuationLinesAndNonUtf8BytesWithoutLoss)
{
    std::string long_name(300, 'x');
    // Covers a lone Latin-1 byte, a description whose last line contains a colon but is no field,
    // a version with a colon of its own, a removed package, a 300-character name that must not be
    // cut, and a last stanza without a closing blank line.
    std::string text =
        "Package: editor\n"
        "Status: install ok installed\n"
        "Maintainer: Caf\xe9 Team <team@example.org>\n"
        "Description: an editor\n"
        " with a long description\n"
        " .\n"
        " that runs on: several lines\n"
        "Homepage: https://editor.example.org\n"
        "Version: 2:1.4-3\n"
        "\n"
        "Package: removed-tool\n"
        "Status: deinstall ok config-files\n"
        "Version: 1\n"
        "\n"
        "Package: " +
        long_name +
        "\n"
        "Status: install ok installed\n"
        "Maintainer: \xe7\x8e\x8b\xe4\xba\x94 <w@example.org>\n"
        "Version: 1\n";
    SoftInfoWinImpl scanner(WriteFixture("fixture", text));
    scanner.ExecuteQuery();
    const std::vector<SoftInfoItem>& programs = scanner.GetSoftInfo();
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].DisplayName, L"editor");
    EXPECT_EQ(programs[0].DisplayVersion, L"2:1.4-3");
    EXPECT_EQ(programs[0].Publisher, L"Caf\u00e9 Team <team@example.org>");
    EXPECT_EQ(programs[0].HelpLink, L"https://editor.example.org");
    EXPECT_EQ(programs[0].UninstallString, L"dpkg -r editor");
    EXPECT_EQ(programs[0].InstallLocation, L"");
    EXPECT_EQ(programs[0].MainProPath, L"");
    EXPECT_EQ(programs[1].DisplayName, std::wstring(300, L'x'));
    EXPECT_EQ(programs[1].Publisher, L"王五 <w@example.org>");

    // The parser keeps all three stanzas; leaving out the removed package is the scanner's work.
    // Field names are looked up without regard to case, and a continuation line holding only a dot
    // becomes an empty line.
    std::vector<DpkgStanza> stanzas = ParseDpkgStatus(text);
    ASSERT_EQ(stanzas.size(), 3u);
    EXPECT_EQ(stanzas[0].Get("description"),
              "an editor\nwith a long description\n\nthat runs on: several lines");

    // dpkg records neither path, and empty ones are skipped here, unlike empty publishers, which
    // are added.
    std::vector<std::wstring> locations{L"kept"};
    scanner.GetInstallLocation(locations);
    scanner.GetMainProPath(locations);
    EXPECT_THAT(locations, ElementsAre(L"kept"));
    std::vector<std::wstring> versions;
    scanner.GetSoftVersion(versions);
    EXPECT_THAT(versions, ElementsAre(L"2:1.4-3", L"1"));
    std::vector<std::wstring> uninstall;
    scanner.GetUninstallPath(uninstall);
    EXPECT_EQ(uninstall.size(), 2u);
}

TEST(SoftInfoWinImplTest, LosslessDecodingKeepsEveryByte)
{
    // 0xff cannot start a UTF-8 sequence, so it becomes the character with the same number, while
    // the valid pair after it decodes to a single character.
    EXPECT_EQ(DecodeUtf8Lossless("a\xff\xc3\xa9z"), L"a\u00ff\u00e9z");
    EXPECT_EQ(DecodeUtf8Lossless("\xe4\xb8"), L"\u00e4\u00b8");  // truncated sequence
    EXPECT_EQ(DecodeUtf8Lossless("\xc0\xaf"), L"\u00c0\u00af");  // overlong form
    EXPECT_EQ(DecodeUtf8Lossless("\xf0\x9f\x98\x80"), L"\U0001F600");
}

TEST(SoftInfoWinImplTest, AnUnreadableStatusFileIsReportedOnTheErrorOutput)
{
    std::ostringstream captured;
    // The old buffer must go back before captured is destroyed, or std::cerr would keep writing
    // through a dangling pointer.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    SoftInfoWinImpl scanner("/nonexistent/dpkg/status");
    scanner.ExecuteQuery();
    std::cerr.rdbuf(previous);
    EXPECT_TRUE(scanner.GetSoftInfo().empty());
    EXPECT_TRUE(scanner.GetSystemPatchesInfo().empty());
    EXPECT_NE(captured.str().find("打开注册表失败!"), std::string::npos);
    EXPECT_NE(captured.str().find("/nonexistent/dpkg/status"), std::string::npos);
}

}  // namespace
}  // namespace velqo::os
