// Fills the numbered placeholders (%1 to %99) of a style-sheet template in one
// pass. The values go to the placeholders present, lowest number first, as
// QString::arg would give them; a placeholder left without a value stays as
// typed, and "%" followed by no digit is plain text. Unlike chained arg calls,
// inserted values are never scanned again, so a path holding "%1" is safe.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace velqo {

// One value for a placeholder: a size in pixels or a text such as a path.
class StyleSheetValue {
public:
    StyleSheetValue(int number) : text_(QString::number(number)) {}
    StyleSheetValue(const QString& text) : text_(text) {}
    StyleSheetValue(const char* text) : text_(QString::fromUtf8(text)) {}

    const QString& Text() const { return text_; }

private:
    QString text_;
};

QString FillStyleSheet(const QString& sheet, const QStringList& values);
QString FillStyleSheet(const QString& sheet, std::initializer_list<StyleSheetValue> values);

}  // namespace velqo
