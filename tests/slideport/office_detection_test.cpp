/*
 * Checks how an installed office is found and how its version is read. A scripted installer
 * replaces the component lookup, so that the order of the questions and the states that count as
 * installed can be asserted without a real installation. Other tests put a shell script named
 * soffice on PATH, or leave PATH without one, and let the detection run what it finds. These tests
 * build on OfficeTest, which clears the lookup before and after each test and restores PATH and
 * the settings. Two tests need a real LibreOffice on the machine.
 */
#include "tests/slideport/office_test_support.h"

#include "platform/officeauto/component_locator.h"
#include "platform/officeauto/office_application.h"
#include "slideport/ms_office_component_id.h"
#include "slideport/office_detection.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <thread>

namespace velqo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MsOfficeComponentIdTest, EachGenerationGivesItsIdsInSlotOrder)
{
    struct Generation {
        // Held through the base class, because the loop calls the getters on the base type and
        // each generation has to answer with its own ids.
        std::unique_ptr<MsOfficeComponentId> ids;
        std::vector<std::wstring> expected;  // Word, Excel, PowerPoint, Access, Office
    };
    // A plain array: the initializer list of a std::vector would have to copy the unique_ptr
    // members.
    Generation generations[] = {
        {std::make_unique<MsOfficeXPComponentId>(),
         {L"{8E46FEFA-D973-6294-B305-E968CEDFFCB9}", L"{5572D282-F5E5-11D3-A8E8-0060083FD8D3}",
          L"{FC780C4C-F066-40E0-B720-DA0F779B81A9}", L"{CC29E967-7BC2-11D1-A921-00A0C91E2AA3}",
          L"{20280409-6000-11D3-8CFE-0050048383C9}"}},
        {std::make_unique<MsOffice2003ComponentId>(),
         {L"{1EBDE4BC-9A51-4630-B541-2561FA45CCC5}", L"{A2B280D4-20FB-4720-99F7-40C09FBCE10A}",
          L"{C86C0B92-63C0-4E35-8605-281275C21F97}", L"{F2D782F8-6B14-4FA4-8FBA-565CDDB9B2A8}",
          L"{90110409-6000-11D3-8CFE-0150048383C9}"}},
        {std::make_unique<MsOffice2007ComponentId>(),
         {L"{0638C49D-BB8B-4CD1-B191-051E8F325736}", L"{0638C49D-BB8B-4CD1-B191-052E8F325736}",
          L"{0638C49D-BB8B-4CD1-B191-053E8F325736}", L"{0638C49D-BB8B-4CD1-B191-054E8F325736}",
          L"{0638C49D-BB8B-4CD1-B191-050E8F325736}"}},
        {std::make_unique<MsOffice32Bit2003ComponentId>(),
         {L"{019C826E-445A-4649-A5B0-0BF08FCC4EEE}", L"{538F6C89-2AD5-4006-8154-C6670774E980}",
          L"{E72E0D20-0D63-438B-BC71-92AB9F9E8B54}", L"{AE393348-E564-4894-B8C5-EBBC5E72EFC6}",
          L"{398E906A-826B-48DD-9791-549C649CACE5}"}},
        {std::make_unique<MsOffice64Bit2010ComponentId>(),
         {L"{C0AC079D-A84B-4CBD-8DBA-F1BB44146899}", L"{8B1BF0B4-A1CA-4656-AA46-D11C50BC55A4}",
          L"{EE8D8E0A-D905-401D-9BC3-0D20156D5E30}", L"{02F5CBEC-E7B5-4FC1-BD72-6043152BD1D4}",
          L"{E6AC97ED-6651-4C00-A8FE-790DB0485859}"}},
    };
    for (Generation& g : generations) {
        MsOfficeComponentId& ids = *g.ids;
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_THAT((std::vector<std::wstring>{ids.GetWord(), ids.GetExcel(), ids.GetPowerPoint(),
                                               ids.GetAccess(), ids.GetOffice()}),
                    ::testing::ElementsAreArray(g.expected));
    }
}

// An installer that knows some components and notes every question.
struct ScriptedInstaller {
    // Maps a component id to the install state and the path reported with it; an id that is
    // missing here is answered as unknown.
    std::map<std::wstring, std::pair<int, std::wstring>> known;
    // Kept in call order with repeats, so a test can tell where the search stopped.
    std::vector<std::wstring> asked;

    ComponentLookup Lookup()
    {
        // The returned function captures this, so the installer has to stay alive and in place for
        // as long as lookups go through it.
        return [this](const std::wstring& id, std::wstring& path) {
            asked.push_back(id);
            const auto found = known.find(id);
            if (found == known.end())
                return kInstallStateUnknown;
            // The path is handed over whatever the state is, which lets a test give an absent
            // component a path and see that it is dropped.
            path = found->second.second;
            return found->second.first;
        };
    }
};

class PptInstallPathTest : public OfficeTest {
protected:
    // The PowerPoint ids of the five generations, declared in the order in which the search asks
    // for them.
    const std::wstring x64_2010 = MsOffice64Bit2010ComponentId().GetPowerPoint();
    const std::wstring x86_2003 = MsOffice32Bit2003ComponentId().GetPowerPoint();
    const std::wstring v2007 = MsOffice2007ComponentId().GetPowerPoint();
    const std::wstring v2003 = MsOffice2003ComponentId().GetPowerPoint();
    const std::wstring xp = MsOfficeXPComponentId().GetPowerPoint();
};

TEST_F(PptInstallPathTest, AsksEveryGenerationNewestFirstAndFindsNone)
{
    ScriptedInstaller installer;
    // Neither of these two states counts as installed: the search goes on past both, and all five
    // ids are asked.
    installer.known[v2007] = {kInstallStateAbsent, L"/ignored"};
    installer.known[xp] = {5, L"/ignored"};
    SetComponentLookup(installer.Lookup());
    EXPECT_EQ(L"", GetMsoPptInstallPath());
    // Compared before the next call, so that questions asked by IsInstalledMsoPpt cannot lengthen
    // the list.
    EXPECT_THAT(installer.asked, ElementsAre(x64_2010, x86_2003, v2007, v2003, xp));
    EXPECT_FALSE(IsInstalledMsoPpt());
}

TEST_F(PptInstallPathTest, TheFirstInstalledGenerationWins)
{
    struct Case {
        const char* what;
        std::map<std::wstring, std::pair<int, std::wstring>> known;
        std::wstring path;
        // Number of ids asked until the search stops, counting the one that answered.
        size_t asked;
    };
    // In the first case v2007 is third in the order, so the search stops after 3 questions and xp
    // is not asked. In the last one x86_2003, second in the order, is installed with an empty
    // path: the search ends after 2 questions with an empty result, although v2007 has a path.
    const Case cases[] = {
        {"two installed",
         {{v2007, {kInstallStateLocal, L"/office12/p.exe"}}, {xp, {kInstallStateLocal, L"/xp/p.exe"}}},
         L"/office12/p.exe",
         3},
        {"run from source", {{v2003, {kInstallStateSource, L"/share/p.exe"}}}, L"/share/p.exe", 4},
        {"installed without a path ends the search",
         {{x86_2003, {kInstallStateLocal, L""}}, {v2007, {kInstallStateLocal, L"/office12/p.exe"}}},
         L"",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInstaller installer;
        installer.known = c.known;
        // Set anew for each case, since the previous lookup points at an installer that ended with
        // its iteration.
        SetComponentLookup(installer.Lookup());
        EXPECT_EQ(c.path, GetMsoPptInstallPath());
        EXPECT_EQ(c.asked, installer.asked.size());
    }
}

TEST_F(PptInstallPathTest, WithoutAnInjectedInstallerLibreOfficeAnswers)
{
    // SetUp has cleared the lookup, so the answer comes from the office program on PATH.
    const std::wstring path = GetMsoPptInstallPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdWString(path)).isExecutable());
    EXPECT_TRUE(IsInstalledMsoPpt());

    // The same calls now find nothing, so the earlier result is not remembered between calls.
    HideOffice();
    EXPECT_EQ(L"", GetMsoPptInstallPath());
    EXPECT_FALSE(IsInstalledMsoPpt());
}

TEST(OfficeVersionTest, MajorVersionAndVersionLine)
{
    // The major version is the text before the first dot: all of it when there is no dot, and
    // nothing when the text is empty or starts with the dot.
    const std::pair<std::wstring, std::wstring> majors[] = {
        {L"16.0.1", L"16"}, {L"16.0", L"16"}, {L"16", L"16"}, {L"7.4.7.2", L"7"}, {L"", L""}, {L".5", L""}};
    for (const auto& [version, major] : majors)
        EXPECT_EQ(major, OfficeMajorVersion(version)) << QString::fromStdWString(version).toStdString();

    // The dotted number is taken whatever the product word before it (LibreOfficeDev) and the
    // build text after it; a line without a number gives an empty string.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("LibreOffice 7.4.7.2 40(Build:2)\n"), QStringLiteral("7.4.7.2")},
        {QStringLiteral("LibreOffice 24.2.1.2 db4def46b0453cc22e2d0305797cf981b68ef5ac\n"),
         QStringLiteral("24.2.1.2")},
        {QStringLiteral("LibreOfficeDev 7.6 a1b2\n"), QStringLiteral("7.6")},
        {QStringLiteral("no version here"), QString()},
        {QString(), QString()}};
    for (const auto& [line, version] : lines)
        EXPECT_EQ(version, ParseOfficeVersion(line)) << line.toStdString();
}

class ComponentVersionTest : public OfficeTest {};

TEST_F(ComponentVersionTest, ReadsTheMajorVersionFromTheOffice)
{
    // The fake script touches this file, so its existence tells whether the office was started at
    // all.
    const QString marker = Folder(QStringLiteral("ran")) + QStringLiteral("/marker");
    InstallFakeOffice(QStringLiteral("touch '%1'\necho 'LibreOffice 24.2.1.2 40(Build:2)'").arg(marker));
    EXPECT_EQ(L"", GetOfficeComponentVersion(static_cast<OfficeComponent>(3)));
    EXPECT_FALSE(QFileInfo::exists(marker)) << "an unknown application started the office";
    for (OfficeComponent component :
         {OfficeComponent::Word, OfficeComponent::Excel, OfficeComponent::PowerPoint})
        EXPECT_EQ(L"24", GetOfficeComponentVersion(component));
    EXPECT_TRUE(QFileInfo::exists(marker));

    // The fake office would still answer here; only the thread differs. MsoInitialize ran on the
    // test's thread, and a thread without that call gets an empty version.
    std::thread([] { EXPECT_EQ(L"", GetOfficeComponentVersion(OfficeComponent::Word)); }).join();

    // A readable version line is not enough: the script exits with 1, so its output does not
    // count.
    InstallFakeOffice(QStringLiteral("echo 'LibreOffice 24.2'\nexit 1"));
    EXPECT_EQ(L"", GetOfficeComponentVersion(OfficeComponent::Excel));
    HideOffice();
    EXPECT_EQ(L"", GetOfficeComponentVersion(OfficeComponent::PowerPoint));
}

// Detection converts nothing: a hanging office is given seconds, not the
// conversion's minutes.
TEST_F(ComponentVersionTest, DetectionAndVersionHaveAShortTimeOfTheirOwn)
{
    InstallFakeOffice(QStringLiteral("sleep 60"));
    OfficeSettings settings = CurrentOfficeSettings();
    // The times lie far apart so that the elapsed time shows which one was used: two probes of 100
    // ms end well below 10 seconds, while a limit of 3 minutes would let the script sleep its full
    // 60 seconds.
    settings.timeout = std::chrono::minutes(3);
    settings.probeTimeout = std::chrono::milliseconds(100);
    SetOfficeSettings(settings);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(IsInstalledMsoPpt());
    EXPECT_EQ(L"", GetOfficeComponentVersion(OfficeComponent::Word));
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(ComponentVersionTest, TheInstalledLibreOfficeGivesANumber)
{
    // Only a positive number is expected, because the exact version depends on the machine.
    const QString major = QString::fromStdWString(GetOfficeComponentVersion(OfficeComponent::Word));
    bool isNumber = false;
    EXPECT_GT(major.toInt(&isNumber), 0);
    EXPECT_TRUE(isNumber) << major.toStdString();
}

}  // namespace
}  // namespace velqo::test
