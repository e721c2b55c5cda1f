// The two tables of message rules, the lesson window's and the
// multi-member window's, against the codes of their shared header.
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/legacy/multi_board_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velqo {
namespace {

template <typename Rule>
std::vector<std::string> RowCodes(const std::vector<Rule>& rules)
{
    std::vector<std::string> codes;
    for (const Rule& rule : rules)
        codes.emplace_back(rule.code);
    return codes;
}

// Every code of the shared header, read from its source: in the lesson
// window's table and in the multi-member window's, each has exactly one
// rule, and no rule names a code the header does not have.
TEST(PraseMsgRules, EveryMessageCodeHasExactlyOneRule)
{
    QFile header(QStringLiteral(MIROLAN_MESSAGE_CODES_HEADER));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QRegularExpression constant(
        QString::fromLatin1(R"re(inline const std::string CODE_\w+ = "([^"]*)";)re"));
    std::vector<std::string> codes;
    for (auto match = constant.globalMatch(QString::fromUtf8(header.readAll())); match.hasNext();)
        codes.push_back(match.next().captured(1).toStdString());
    ASSERT_GE(codes.size(), 40u);
    const std::pair<const char*, std::vector<std::string>> tables[] = {
        {"lesson window", RowCodes(PraseMsgManager::Rules())},
        {"multi-member window", RowCodes(MultiBoardReader::Rules())},
    };
    for (const auto& [name, rows] : tables) {
        SCOPED_TRACE(name);
        for (const std::string& code : codes)
            EXPECT_EQ(std::count(rows.begin(), rows.end(), code), 1) << code;
        EXPECT_EQ(rows.size(), codes.size());
    }
}

}  // namespace
}  // namespace velqo
