/*
 * Replaces secret values in log text in one pass from left to right. Run copies characters to the
 * output and tries a replacement at each '=' and '"'. MaskPair and MaskMember return false before
 * they touch the output or the position, so Run can then copy the character as usual. On success
 * they write the mask and move the position to the end of the value, from where Run goes on.
 */
#include "libbedrock/log_mask.h"

#include <QByteArray>

#include <cctype>

namespace velqo {
namespace {

bool IsNameChar(char c)
{
    // Without the cast, a byte of a UTF-8 sequence could be a negative char, for which
    // std::isalnum is undefined.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Only text is lowered, so suffix must already be in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i])
            return false;
    }
    return true;
}

// Where a query or form value ends.
bool EndsPairValue(char c)
{
    switch (c) {
        case '&':
        case '#':
        case '"':
        case '\'':
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case ',':
        case ';':
        // Ends the value before the \" of an address inside escaped JSON, so that quote survives
        // the masking.
        case '\\':
            return true;
        default:
            return false;
    }
}

// Where a bare JSON scalar ends.
bool EndsScalar(char c)
{
    // The backslash covers escaped JSON, where a line end after the value is spelled \n.
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\';
}

// Works on a view, so the text must outlive it. Good for one Run, which moves the result out.
class Masker {
public:
    explicit Masker(std::string_view text) : text_(text) { out_.reserve(text.size()); }

    std::string Run()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '=' && MaskPair())
                continue;
            if (c == '"' && MaskMember())
                continue;
            out_ += c;
            ++at_;
        }
        return std::move(out_);
    }

private:
    // The name before at_ (already copied), if any.
    std::string_view NameBefore(size_t end) const
    {
        // Walks back over the input, not the output: for "?x-token=1" it gives "x-token". With no
        // name character before the '=' the name is empty and not secret.
        size_t start = end;
        while (start > 0 && IsNameChar(text_[start - 1]))
            --start;
        return text_.substr(start, end - start);
    }

    // name=value at the '=' at at_.
    bool MaskPair()
    {
        if (!LogMask::IsSecretName(NameBefore(at_)))
            return false;
        // For "token=abc&x=1" the scan stops at '&', and the output becomes "token=***&x=1".
        size_t end = at_ + 1;
        while (end < text_.size() && !EndsPairValue(text_[end]))
            ++end;
        // No value characters follow, as in "token=&x=1"; Run copies the '=' itself.
        if (end == at_ + 1)
            return false;
        // Run has already copied the name, so only '=' and the mask are added.
        out_ += '=';
        out_ += LogMask::kMask;
        at_ = end;
        return true;
    }

    // "name" : value at the quote at at_; with \" quotes when the JSON text
    // sits escaped inside another.
    bool MaskMember()
    {
        // A backslash before the quote means the JSON sits inside a string, so its other
        // delimiting quotes are expected as \" too.
        const bool escaped = at_ > 0 && text_[at_ - 1] == '\\';
        const size_t name_start = at_ + 1;
        size_t name_end = name_start;
        while (name_end < text_.size() && IsNameChar(text_[name_end]))
            ++name_end;
        const std::string_view closing = escaped ? "\\\"" : "\"";
        // name_end is at most the text size, which compare accepts; at the very end it simply
        // finds no quote.
        if (text_.compare(name_end, closing.size(), closing) != 0)
            return false;
        if (!LogMask::IsSecretName(text_.substr(name_start, name_end - name_start)))
            return false;
        size_t colon = name_end + closing.size();
        while (colon < text_.size() && (text_[colon] == ' ' || text_[colon] == '\t'))
            ++colon;
        if (colon >= text_.size() || text_[colon] != ':')
            return false;
        size_t value = colon + 1;
        while (value < text_.size() && (text_[value] == ' ' || text_[value] == '\t'))
            ++value;
        const std::string_view opening = escaped ? "\\\"" : "\"";
        size_t end = value;
        if (text_.compare(value, opening.size(), opening) == 0) {
            // A string: up to its closing quote, skipping escaped characters.
            const size_t content = value + opening.size();
            end = FindClosingQuote(content, escaped);
            // A string cut off before its closing quote is masked to the end of the text.
            if (end == std::string_view::npos)
                end = text_.size();
            // Copies the name, colon, blanks and opening quote unchanged. The closing quote is
            // left for Run, so "pwd":"a b" becomes "pwd":"***".
            out_.append(text_.substr(at_, content - at_));
            out_ += LogMask::kMask;
        } else {
            while (end < text_.size() && !EndsScalar(text_[end]))
                ++end;
            if (end == value)
                return false;
            // The mask of a bare scalar gets no quotes: "key":12} becomes "key":***}.
            out_.append(text_.substr(at_, value - at_));
            out_ += LogMask::kMask;
        }
        at_ = end;
        return true;
    }

    // The closing quote of a string whose content starts at from: '"' after
    // an even run of backslashes; escaped, '\"' after a run of 1, 5, 9 ...
    // (a run of 3 is an escaped quote of the inner text).
    size_t FindClosingQuote(size_t from, bool escaped) const
    {
        size_t i = from;
        while (i < text_.size()) {
            if (text_[i] == '"' && !escaped)
                return i;
            if (text_[i] != '\\') {
                ++i;
                continue;
            }
            size_t run = 0;
            while (i + run < text_.size() && text_[i + run] == '\\')
                ++run;
            if (i + run < text_.size() && text_[i + run] == '"') {
                // An even run is made of escaped backslashes only, so the quote closes the string;
                // after an odd run the quote is itself escaped.
                if (!escaped && run % 2 == 0)
                    return i + run;
                // Of five backslashes, four spell one backslash of the inner value and the fifth
                // belongs to the closing quote. The result points at that fifth one, so Run copies
                // \" whole.
                if (escaped && run % 4 == 1)
                    return i + run - 1;
                // Steps over the quote as well; otherwise the next turn would take it for a
                // closing one.
                ++run;
            }
            i += run;
        }
        return std::string_view::npos;
    }

    std::string_view text_;
    std::string out_;
    // Everything before this position is already in out_, copied or masked.
    size_t at_ = 0;
};

}  // namespace

bool LogMask::IsSecretName(std::string_view name)
{
    // A plain suffix test: "signalingKey" matches, and so does "monkey". New entries must be in
    // lower case for EndsWithNoCase.
    for (const char* suffix : {"token", "password", "passwd", "pwd", "key", "secret"}) {
        if (EndsWithNoCase(name, suffix))
            return true;
    }
    return false;
}

std::string LogMask::Masked(std::string_view text)
{
    return Masker(text).Run();
}

QString LogMask::Masked(const QString& text)
{
    // Must stay alive while the view into it is used. The masker cuts only beside ASCII
    // characters, which never occur inside a multi-byte UTF-8 sequence, so the result converts
    // back intact.
    const QByteArray utf8 = text.toUtf8();
    const std::string masked = Masked(std::string_view(utf8.constData(), size_t(utf8.size())));
    return QString::fromUtf8(masked.data(), int(masked.size()));
}

}  // namespace velqo
