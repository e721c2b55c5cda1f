#include "libbedrock/url_scrambler.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

QString Scramble(const QString& in)
{
    QString out = QStringLiteral("stale");
    UrlEncryption(in, out);
    return out;
}

QString Unscramble(const QString& in)
{
    QString out = QStringLiteral("stale");
    UrlDecryption(in, out);
    return out;
}

TEST(UrlScrambler, RoundTripsEveryLength)
{
    const QString url = QStringLiteral("https://api.example.com/v1/login");
    for (int length = 0; length <= 12; ++length) {
        const QString plain = url.left(length);
        const QString scrambled = Scramble(plain);
        EXPECT_EQ(scrambled.size(), length);
        if (length > 0) {
            EXPECT_NE(scrambled, plain);
        }
        EXPECT_EQ(Unscramble(scrambled), plain) << length;
        // Both directions are one transformation.
        EXPECT_EQ(Scramble(Unscramble(plain)), plain) << length;
    }
}

TEST(UrlScrambler, SurvivesUtf8Files)
{
    // Configured values are stored as UTF-8 text.
    const QString url = QStringLiteral("http://10.0.0.1:8080/api/?a=1&b=中文");
    const QByteArray stored = Scramble(url).toUtf8();
    EXPECT_EQ(Unscramble(QString::fromUtf8(stored)), url);
}

TEST(UrlScrambler, KeyRepeatsEveryFivePositions)
{
    const QString scrambled = Scramble(QStringLiteral("aaaaaaaa"));
    EXPECT_EQ(scrambled.at(5), scrambled.at(0));
    EXPECT_EQ(scrambled.at(6), scrambled.at(1));
    EXPECT_EQ(scrambled.at(7), scrambled.at(2));
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(scrambled.at(i), scrambled.at(0)) << i;
}

TEST(UrlScrambler, EveryUnitRoundTripsAtEveryPosition)
{
    // The output is raw UTF-16 units: a unit that lands on a byte-order mark
    // or a lone surrogate must come back as it went in.
    const QChar key0(Scramble(QStringLiteral("a")).at(0).unicode() ^ u'a');
    const QChar units[] = {QChar(0xFEFF ^ key0.unicode()),
                           QChar(0xFFFE ^ key0.unicode()),
                           QChar(0xFEFF),
                           QChar(0xFFFE),
                           QChar(0xD800),
                           QChar(0xDC00)};
    for (const QChar unit : units) {
        for (int position = 0; position < 6; ++position) {
            const QString plain = QString(position, QLatin1Char('x')) + unit + QStringLiteral("yz");
            const QString scrambled = Scramble(plain);
            EXPECT_EQ(scrambled.size(), plain.size()) << std::hex << unit.unicode() << " at " << position;
            EXPECT_EQ(Unscramble(scrambled), plain) << std::hex << unit.unicode() << " at " << position;
        }
    }
}

TEST(UrlScrambler, ZeroUnitsEndTheText)
{
    const QString embedded = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    const QString scrambled = Scramble(embedded);
    EXPECT_EQ(scrambled.size(), 3);
    EXPECT_EQ(Unscramble(scrambled), QStringLiteral("abc"));

    // A unit equal to its key unit scrambles to zero and ends the output.
    const QChar keyAt1(Scramble(QStringLiteral("xa")).at(1).unicode() ^ u'a');
    EXPECT_EQ(Scramble(QStringLiteral("x") + keyAt1 + QStringLiteral("yz")).size(), 1);

    EXPECT_TRUE(Scramble(QString()).isEmpty());
}

}  // namespace
}  // namespace velqo
