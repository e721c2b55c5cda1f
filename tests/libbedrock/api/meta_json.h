#pragma once

// Test helper: writes a record as compact JSON by walking its Meta in tuple
// order, the way the body writer of the network client does. Lets the tests
// check wire order without depending on that writer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdint>
#include <deque>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace velqo::test {

template <typename T>
void AppendMetaJson(std::string& out, const T& value);

inline void AppendMetaJson(std::string& out, const std::string& text)
{
    const QByteArray array =
        QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    out.append(array.constData() + 1, static_cast<size_t>(array.size() - 2));
}

inline void AppendMetaJson(std::string& out, bool value)
{
    out += value ? "true" : "false";
}

template <typename Item>
void AppendMetaJson(std::string& out, const std::vector<Item>& list)
{
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        AppendMetaJson(out, list[i]);
    }
    out += ']';
}

template <typename T>
void AppendMetaJson(std::string& out, const T& value)
{
    if constexpr (std::is_integral_v<T>) {
        out += std::to_string(value);
    } else {
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto&... pair) {
                ((out += first ? "\"" : ",\"", first = false, out += pair.first,
                  out += "\":", AppendMetaJson(out, pair.second)),
                 ...);
            },
            value.Meta());
        out += '}';
    }
}

template <typename T>
std::string MetaJson(const T& record)
{
    std::string out;
    AppendMetaJson(out, record);
    return out;
}

// The keys of a record's Meta, in tuple order.
template <typename Tuple>
std::vector<std::string> MetaKeys(const Tuple& meta)
{
    std::vector<std::string> keys;
    std::apply([&](const auto&... pair) { (keys.push_back(pair.first), ...); }, meta);
    return keys;
}

}  // namespace velqo::test
