// Libraries loaded on first need: found next to libbedrock, loaded once,
// and where one cannot be used, one error line naming what fails and why.
#include "libbedrock/on_demand_library.h"

#include <QLibrary>
#include <QStringList>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The error lines written while it lives.
class ErrorLines {
public:
    ErrorLines() : previous_(qInstallMessageHandler(&ErrorLines::Handle)) { Lines().clear(); }
    ~ErrorLines() { qInstallMessageHandler(previous_); }
    static QStringList& Lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtCriticalMsg)
            Lines() << text;
    }
    QtMessageHandler previous_;
};

int g_started = 0;

void CountStart(QLibrary& library)
{
    EXPECT_TRUE(library.isLoaded());
    ++g_started;
}

TEST(OnDemandLibraryTest, AnUnusableLibraryIsSaidOnceWithWhatFailsAndWhy)
{
    struct Case {
        const char* file;
        const char* entry;
        const char* reason;
    };
    const Case cases[] = {
        {"libvelqo_not_there.so", "velqo_entry", "its library is missing"},
        // One of ours, but without the entry asked for.
        {"libbedrock.so", "velqo_no_such_entry", "lacks its entry velqo_no_such_entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_started = 0;
        OnDemandLibrary library(c.file, "pictures cannot be shown", {c.entry}, &CountStart);
        ErrorLines errors;
        EXPECT_FALSE(library.Load());
        EXPECT_FALSE(library.Load()) << "tried once, failing alike";
        EXPECT_EQ(library.Entry(c.entry), nullptr);
        ASSERT_EQ(ErrorLines::Lines().size(), 1) << ErrorLines::Lines().join('|').toStdString();
        EXPECT_TRUE(ErrorLines::Lines().front().startsWith("pictures cannot be shown"));
        EXPECT_TRUE(ErrorLines::Lines().front().contains(c.reason))
            << ErrorLines::Lines().front().toStdString();
        EXPECT_EQ(g_started, 0) << "nothing is started without the library";
    }
}

TEST(OnDemandLibraryTest, AUsableLibraryIsLoadedAndStartedOnceAndGivesItsEntries)
{
    // libuiparts lies in the same program folder and has a C entry.
    g_started = 0;
    OnDemandLibrary library("libuiparts.so", "windows cannot be placed", {"CenterWindow"}, &CountStart);
    ErrorLines errors;
    EXPECT_TRUE(library.Path().endsWith("/libuiparts.so"));
    EXPECT_NE(library.Entry("CenterWindow"), nullptr);
    EXPECT_TRUE(library.Load());
    EXPECT_EQ(g_started, 1);
    EXPECT_TRUE(ErrorLines::Lines().isEmpty()) << ErrorLines::Lines().join('|').toStdString();
}

}  // namespace
}  // namespace velqo
