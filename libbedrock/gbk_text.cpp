/*
 * Converts text between GBK, UTF-8 and wide strings, going through QString and one shared codec.
 * The two char* functions return heap buffers made by NewBuffer; the other two limit their output,
 * one by cutting the text and one by refusing it.
 */
#include "libbedrock/gbk_text.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <cstring>
#include <cwchar>

namespace velqo {

namespace {

constexpr int kMaxAnsiBytes = 255;

QTextCodec* Gbk()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

char* NewBuffer(const QByteArray& bytes)
{
    char* out = new char[bytes.size() + 1];
    std::memcpy(out, bytes.constData(), bytes.size());
    out[bytes.size()] = '\0';
    return out;
}

}  // namespace

char* Gb2312ToUtf8(const char* text)
{
    if (!text)
        return NewBuffer({});
    return NewBuffer(Gbk()->toUnicode(text).toUtf8());
}

char* Utf8ToGb2312(const char* text)
{
    if (!text)
        return NewBuffer({});
    return NewBuffer(Gbk()->fromUnicode(QString::fromUtf8(text)));
}

std::string StdWStringToStdString(const std::wstring& text)
{
    const QString unicode = QString::fromStdWString(text);
    std::string out;
    // Whole characters only (a surrogate pair stays together).
    for (int i = 0; i < unicode.size();) {
        // A high surrogate at the very end has no partner and is taken alone.
        const int units = unicode.at(i).isHighSurrogate() && i + 1 < unicode.size() ? 2 : 1;
        const QByteArray bytes = Gbk()->fromUnicode(unicode.mid(i, units));
        // With 128 two-byte characters, 127 fill 254 bytes and the next would make 256, so the
        // result ends at 254 bytes.
        if (out.size() + bytes.size() > kMaxAnsiBytes)
            break;
        out.append(bytes.constData(), bytes.size());
        i += units;
    }
    return out;
}

int UnicodeToAnsi(const wchar_t* text, char* out, int len)
{
    if (!out || len <= 0)
        return 0;
    // Done before the other checks, so out holds an empty text whenever 0 is returned below.
    std::memset(out, 0, len);
    if (!text)
        return 0;
    const QByteArray bytes = Gbk()->fromUnicode(QString::fromWCharArray(text, std::wcslen(text)));
    // Two double-byte characters need 4 + 1 = 5 bytes: a len of 5 returns 5, a len of 4 returns 0
    // and writes no part of the text.
    if (bytes.size() + 1 > len)
        return 0;
    std::memcpy(out, bytes.constData(), bytes.size());
    return bytes.size() + 1;
}

}  // namespace velqo
