// The envelope every classroom message travels in, a piece of a long one,
// and the two text forms they use: the compact envelope and the indented
// payload object.
#pragma once

#include "libbedrock/api/json_meta.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

struct ClassroomMessage {
    std::string methodtype;
    std::string methodparam;
    std::string scaling;

    VELQO_META(VELQO_KEY(methodtype), VELQO_KEY(methodparam), VELQO_KEY(scaling))
};

// One piece of an envelope too long to go whole.
struct MessageFragment {
    int64_t id = 0;
    int32_t tSize = 0;
    int32_t serial = 0;
    int32_t dSize = 0;
    bool last = false;
    std::string data;
};

// The compact envelope: the three members in wire order, no white space,
// standard escaping.
std::string WriteEnvelope(const ClassroomMessage& message);

// Reads the three members; missing or non-text members stay empty. False,
// with out emptied, when the text is no JSON or its root is an array.
bool ReadEnvelope(const std::string& text, ClassroomMessage* out);

// A payload object as indented JSON text (keys in sorted order, four blanks
// per level, a line end after the closing brace).
std::string PayloadText(const QJsonObject& payload);

// A payload object's indented text with one more member, key: text, the
// text given as UTF-8: byte for byte what PayloadText writes for payload
// with that member (for valid UTF-8), without the member's text ever held as
// a QString or copied into the object. Key is plain ASCII.
std::string PayloadTextWith(QJsonObject payload, const char* key, const std::string& text);

// An array of texts as indented JSON text, byte for byte what QJsonDocument
// writes for it, in time linear in the texts' length.
std::string IndentedTextArray(const std::vector<std::string>& texts);

// The same written one text at a time into one buffer, so that a long array
// needs no list of its texts besides.
class IndentedTextArrayWriter {
public:
    // expected_size: about how long the array's text will be.
    explicit IndentedTextArrayWriter(size_t expected_size = 0);
    void Append(const std::string& text);
    // The array's text; the last call.
    std::string Finish();

private:
    std::string out_;
    bool empty_ = true;
};
// A JSON object of texts, whole numbers and truth values written as
// QJsonDocument::toJson(Indented) writes it (members sorted by name, four
// blanks), without building a QJsonObject first: a stroke is sent with
// every release of the pen. Names are plain ASCII and each given once;
// numbers within 2^53.
class IndentedObjectWriter {
public:
    void AddText(const char* name, const std::string& text);
    void AddText(const char* name, const QString& text);
    void AddNumber(const char* name, int64_t number);
    void AddTruth(const char* name, bool value);
    // The object's text; the last call.
    std::string Finish();

private:
    // Name and the value's JSON text.
    std::vector<std::pair<const char*, std::string>> members_;
};

// True, with out set, only when text is a JSON object.
bool ParsePayloadObject(const std::string& text, QJsonObject* out);

}  // namespace velqo
