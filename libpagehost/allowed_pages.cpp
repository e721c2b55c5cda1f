/*
 * Keeps two process-wide rule sets, each made on first use, and answers page queries from them.
 */
#include "libpagehost/allowed_pages.h"

#include "libbedrock/directory_manager.h"
#include "libcomms/url_configurator.h"
#include "libpagehost/page_rules.h"

namespace velqo {

namespace {

QString ProgramPagesFolder()
{
    return DirectoryManagerImpl().GetApplicationDirPath() + QStringLiteral("/html");
}

// Kept apart from TheRules so that folders and hosts added later through AllowedPages never widen
// IsProgramPage.
PageRules& ProgramPages()
{
    static PageRules rules = [] {
        PageRules initial;
        initial.AllowFolder(ProgramPagesFolder());
        return initial;
    }();
    return rules;
}

// The endpoint table is taken in once, on the first call from Contains, AllowFolder or AllowHost.
PageRules& TheRules()
{
    static PageRules rules = [] {
        PageRules initial;
        initial.AllowFolder(ProgramPagesFolder());
        initial.AllowEndpoints(*UrlConfigurator::GetInstance());
        return initial;
    }();
    return rules;
}

}  // namespace

bool AllowedPages::Contains(const QUrl& page)
{
    return TheRules().Contains(page);
}

void AllowedPages::AllowFolder(const QString& folder)
{
    TheRules().AllowFolder(folder);
}

void AllowedPages::AllowHost(const QString& host)
{
    TheRules().AllowHost(host);
}

bool AllowedPages::IsProgramPage(const QUrl& page)
{
    return ProgramPages().Contains(page);
}

}  // namespace velqo
