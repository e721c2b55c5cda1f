#pragma once

#include "platform/wmi/row_source.h"

namespace velqo {
namespace wmi {

// This machine's answers, read from the files below Root() on every query.
// The classes the inventory uploads have providers; the other classes the
// inventory asks for are known and have no objects; any other class is
// unknown (kInvalidClass).
class LinuxRowSource : public RowSource {
public:
    HResult Query(const std::wstring& class_name, const std::vector<std::wstring>& properties,
                  std::vector<Row>* rows) override;
};

}  // namespace wmi
}  // namespace velqo
