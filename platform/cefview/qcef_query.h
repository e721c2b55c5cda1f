#pragma once

#include <QString>

#include <cstdint>

namespace velqo {

// A page's query (clientBridge.query(text)) waiting for its answer. The
// answer is set on a copy and sent back with QCefView::responseQCefQuery.
class QCefQuery {
public:
    QCefQuery() = default;
    QCefQuery(const QString& request, int64_t id);

    // The page's request text (the name is the interface's own spelling).
    const QString& reqeust() const { return request_; }
    int64_t id() const { return id_; }

    void setResponseResult(bool success, const QString& response, int error = 0) const;

    bool result() const { return success_; }
    const QString& response() const { return response_; }
    int error() const { return error_; }

private:
    QString request_;
    int64_t id_ = -1;
    mutable bool success_ = false;
    mutable QString response_;
    mutable int error_ = 0;
};

}  // namespace velqo
