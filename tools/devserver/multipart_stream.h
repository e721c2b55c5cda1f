#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velqo {

// Cuts a multipart body (RFC 2046) into its parts as the bytes arrive, in
// any pieces: the head of each part is handed over whole (bounded), its
// content as it comes, never held whole. What follows the closing boundary
// is ignored.
class MultipartStream {
public:
    struct PartHead {
        std::string name;
        std::string filename;  // empty for a text field
        bool has_filename = false;
    };
    // A part begins; false stops the stream.
    using OnPart = std::function<bool(const PartHead&)>;
    // A piece of the current part's content; false stops the stream.
    using OnData = std::function<bool(const char*, std::size_t)>;

    // A part's head beyond this many bytes makes the body malformed.
    static constexpr std::size_t kMaxHead = 8 * 1024;

    MultipartStream(std::string boundary, OnPart on_part, OnData on_data);

    // The boundary of a Content-Type value ("multipart/...; boundary=x");
    // empty when it has none.
    static std::string BoundaryOf(const std::string& content_type);

    // False once the body is malformed or a callback said stop.
    bool Feed(const char* data, std::size_t size);
    // The closing boundary has come.
    bool Complete() const { return state_ == State::kDone; }

private:
    enum class State { kPreamble, kAfterBoundary, kHead, kContent, kDone, kFailed };

    bool Step();
    bool Preamble();
    bool AfterBoundary();
    bool Head();
    bool Content();
    bool Fail();

    std::string delimiter_;  // "\r\n--" + boundary
    OnPart on_part_;
    OnData on_data_;
    State state_ = State::kPreamble;
    std::string pending_;  // bytes not yet taken
};

}  // namespace velqo
