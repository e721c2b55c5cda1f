// Records a fixed script of user actions and exits, so the test can read the
// log the recorder writes at process end. Argument: the user id.
#include "libbedrock/user_action_da.h"

#include <string>

using velqo::UserActionDA;

int main(int argc, char** argv)
{
    const std::string userid = argc > 1 ? argv[1] : "1001";
    UserActionDA& da = UserActionDA::GetDAInstance(userid, "2.0.1.0");
    da.CreateDAPacket(UserActionDA::PageAction(2), UserActionDA::PageID(5), "first", true);
    da.CreateDAPacket(UserActionDA::PageAction(0), UserActionDA::PageID(7), "dropped", false);
    da.CreateDAPacket(UserActionDA::PageAction(1), UserActionDA::PageID(9), "", false);
    da.CreateDAPacket(UserActionDA::ButtonAction(6), UserActionDA::ButtonID(11), "", false);
    da.CreateDAPacket(UserActionDA::ButtonAction(6), UserActionDA::ButtonExID(3), "", false);
    da.CreateDAPacket(UserActionDA::ButtonAction(6), UserActionDA::ButtonExID(4), "", false);
    // A later call with other values changes neither file nor user id.
    UserActionDA& same = UserActionDA::GetDAInstance("other", "9.9.9.9");
    same.CreateDAPacket(UserActionDA::ButtonAction(8), UserActionDA::ButtonID(12), "x", true);
    return &same == &da ? 0 : 3;
}
