#include "libpagehost/wide_text.h"

#include <cstdint>
#include <limits>

namespace velqo {

QString WideToQString(const std::wstring& text)
{
    // The codec drops a leading byte-order mark and pairs characters beyond
    // the basic plane: such text is left to it.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        (!text.empty() && text.front() == 0xFEFF))
        return QString::fromStdWString(text);
    QString out(static_cast<int>(text.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code > 0xFFFF)
            return QString::fromStdWString(text);
        *to++ = QChar(static_cast<char16_t>(code));
    }
    return out;
}

}  // namespace velqo
