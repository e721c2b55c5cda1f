#pragma once

#include "libbedrock/api/courseware_records.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velqo {

// The teacher's courseware list, asked for blocking with token; false when
// the reply does not come, does not parse or carries an error.
bool FetchCoursewareList(const std::string& token, std::vector<Courseware>& list);

// The count most recently updated coursewares, newest first (ties keep
// their list order).
std::vector<Courseware> NewestCoursewares(std::vector<Courseware> list, std::size_t count);

}  // namespace velqo
