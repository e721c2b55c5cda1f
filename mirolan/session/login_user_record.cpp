#include "mirolan/session/login_user_record.h"

namespace velqo {

LoginUserRecord* GetLoginUserRecord()
{
    // Never freed: readers may run during exit.
    static LoginUserRecord* record = new LoginUserRecord;
    return record;
}

}  // namespace velqo
