/*
 * Replaces numbered placeholders in a style sheet by scanning the template once and building a new
 * string. FindPlaceholders records their positions, DistinctNumbers turns the numbers into ranks,
 * and a value's index is matched to the rank, not to the number itself. The initializer-list
 * overload turns its values into text and calls the other.
 */
#include "mirolan/constants/style_sheet_fill.h"

#include <QDebug>
#include <QVector>

#include <algorithm>

namespace velqo {

namespace {

// start is the index of the "%"; length includes it, so it is 2 or 3.
struct Placeholder {
    int start = 0;
    int length = 0;
    int number = 0;
};

bool IsDigit(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Every "%" followed by one or two digits, as QString::arg reads them, so
// "%10" is placeholder ten and "%100" is placeholder ten followed by "0".
QVector<Placeholder> FindPlaceholders(const QString& sheet)
{
    QVector<Placeholder> found;
    const int size = sheet.size();
    for (int i = 0; i < size; ++i) {
        if (sheet[i] != QLatin1Char('%') || i + 1 >= size || !IsDigit(sheet[i + 1]))
            continue;
        Placeholder p{i, 2, sheet[i + 1].digitValue()};
        if (i + 2 < size && IsDigit(sheet[i + 2])) {
            p.number = p.number * 10 + sheet[i + 2].digitValue();
            p.length = 3;
        }
        // "%0" and "%00" are not recorded and so stay in the output as typed.
        if (p.number > 0)
            found.append(p);
        // Steps to the last digit, and the loop's ++i moves past it: for "%12" at index 5, i
        // becomes 7, then 8.
        i += p.length - 1;
    }
    return found;
}

// The placeholder numbers present, lowest first, without repeats.
QVector<int> DistinctNumbers(const QVector<Placeholder>& placeholders)
{
    QVector<int> numbers;
    for (const Placeholder& p : placeholders)
        numbers.append(p.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace

QString FillStyleSheet(const QString& sheet, const QStringList& values)
{
    const QVector<Placeholder> placeholders = FindPlaceholders(sheet);
    const QVector<int> numbers = DistinctNumbers(placeholders);
    if (values.size() > numbers.size())
        qWarning() << "FillStyleSheet:" << values.size() << "values for" << numbers.size()
                   << "placeholders; the surplus is ignored";

    QString filled;
    filled.reserve(sheet.size());
    int copied = 0;
    for (const Placeholder& p : placeholders) {
        // With "%3 %7 %3" the numbers are {3, 7}, so values {a, b} give "a b a".
        const int rank = numbers.indexOf(p.number);
        // copied stays put, so the unfilled placeholder is taken over with the next stretch of
        // text: "a%2b%1" with the single value x gives "a%2bx".
        if (rank >= values.size())
            continue;
        filled += sheet.midRef(copied, p.start - copied);
        filled += values[rank];
        copied = p.start + p.length;
    }
    filled += sheet.midRef(copied);
    return filled;
}

QString FillStyleSheet(const QString& sheet, std::initializer_list<StyleSheetValue> values)
{
    QStringList texts;
    for (const StyleSheetValue& value : values)
        texts.append(value.Text());
    return FillStyleSheet(sheet, texts);
}

}  // namespace velqo
