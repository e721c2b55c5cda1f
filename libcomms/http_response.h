#pragma once

#include <string>
#include <vector>

namespace velqo {

// Holds the body of an engine's last exchange; each exchange replaces it.
class CHttpResponse {
public:
    CHttpResponse();
    virtual ~CHttpResponse();

    const std::vector<char>& body() const { return body_; }
    void SetBody(const std::string& body) { body_.assign(body.begin(), body.end()); }

private:
    std::vector<char> body_;
};

}  // namespace velqo
