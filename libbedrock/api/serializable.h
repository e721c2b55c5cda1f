#pragma once

// The parser class family: a reply parser holds the record it fills (the
// parse object) and the JSON document of its last parse; a request writer
// turns the record it holds into JSON text.

#include "libbedrock/api/json_value_reader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace velqo {

class Serializable {
public:
    virtual std::string Serialize() const = 0;
    // text: NUL-terminated UTF-8; a null pointer reads as empty text.
    virtual bool Deserialize(const char* text) = 0;

protected:
    // Parsers live by value; nobody deletes one through this base.
    ~Serializable() = default;
};

class SerializableKapokImpl : public Serializable {
public:
    std::string Serialize() const override;
    bool Deserialize(const char* text) override;
};

template <typename T>
class JsonSerializable : public Serializable {
public:
    T GetParseObject() const { return parse_object_; }
    T& GetParseObjectRef() { return parse_object_; }
    void SetParseObject(const T& object) { parse_object_ = object; }

protected:
    ~JsonSerializable() = default;
    T parse_object_{};
};

// Parses text into a JSON document: the text up to its NUL, with invalid
// UTF-8 replaced, never recoded through a narrower code page. A failed parse
// gives a null document; returns whether the parser accepted the text.
bool ParseJsonText(const char* text, QJsonDocument& document);
// The compact text of an object (keys in ascending byte order).
std::string CompactJson(const QJsonObject& object);
// QString from a UTF-8 field.
QString FromUtf8(const std::string& text);

template <typename T>
class QtJsonSerialize : public JsonSerializable<T> {
protected:
    ~QtJsonSerialize() = default;
    // The top-level object of the last parse (empty when it was not one).
    QJsonObject TopObject() const { return document_.object(); }
    QJsonValue DataValue() const { return TopObject().value(QLatin1String("data")); }

    QJsonDocument document_;
};

// Reads the envelope keys of a reply object into the record's own fields.
// A key of the wrong type is skipped and leaves its field as it was.
template <typename T>
void ReadEnvelope(const QJsonObject& top, T& record)
{
    const QJsonValue hasError = top.value(QLatin1String("hasError"));
    if (hasError.isBool())
        record.hasError = hasError.toBool();
    const QJsonValue code = top.value(QLatin1String("code"));
    if (code.isDouble())
        record.code = JsonToInt32(code);
    const QJsonValue message = top.value(QLatin1String("message"));
    if (message.isString())
        record.message = JsonToText(message);
}

// The envelope parser: true when the text is a JSON object. The document is
// kept for the reply parser that runs next.
template <typename T>
class JsonSerializableQtImpl : public QtJsonSerialize<T> {
public:
    std::string Serialize() const override { return {}; }
    bool Deserialize(const char* text) override { return ParseEnvelope(text); }

protected:
    bool ParseEnvelope(const char* text)
    {
        if (!ParseJsonText(text, this->document_) || !this->document_.isObject())
            return false;
        ReadEnvelope(this->TopObject(), this->parse_object_);
        return true;
    }

    // The envelope, then read(fields of "data") when "data" is an object; a
    // reply whose "data" is anything else still parses.
    template <typename Reader>
    bool ParseDataObject(const char* text, Reader read)
    {
        if (!ParseEnvelope(text))
            return false;
        const QJsonValue data = this->DataValue();
        if (data.isObject())
            read(JsonFields(data.toObject()));
        return true;
    }
};

}  // namespace velqo
