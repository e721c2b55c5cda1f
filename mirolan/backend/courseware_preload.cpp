/*
 * Fetches a courseware list with one blocking request and picks the most recently updated entries
 * from a list.
 */
#include "mirolan/backend/courseware_preload.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/api_post_connects.h"

#include <algorithm>

namespace velqo {

bool FetchCoursewareList(const std::string& token, std::vector<Courseware>& list)
{
    CoursewareListRequest request;
    request.set_token(token);
    CoursewareListConnect list_request(request);
    list_request.connect();
    CoursewareListResponseEx parser;
    if (!parser.Deserialize(list_request.getResponse().c_str()) || parser.GetParseObjectRef().hasError)
        return false;
    // Written only on success; after a failure the caller's vector is unchanged.
    list = parser.GetParseObjectRef().data;
    return true;
}

std::vector<Courseware> NewestCoursewares(std::vector<Courseware> list, std::size_t count)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Courseware& a, const Courseware& b) { return a.updateTime > b.updateTime; });
    // The check keeps resize from growing a short list: with 1 entry and a count of 2, an empty
    // second entry would appear.
    if (list.size() > count)
        list.resize(count);
    return list;
}

}  // namespace velqo
