/*
 * Keeps the development backend's data in one SQLite database, with a method for each query or
 * change. lock_ guards the connection: the public methods take it for their whole database work,
 * so they can be called from several threads, and a method that holds it must not call another
 * that takes it. Rows are read by column position, which ties each SELECT to its reader. Session
 * idle times and replaced tokens live only in memory under a second lock, use_lock_, and the two
 * locks are never held together here. Open must come before anything else.
 */
#include "tools/devserver/dev_store.h"

namespace velqo {

namespace {

using Guard = std::lock_guard<std::mutex>;

// Runs at each Open, so every statement must be harmless on an existing database. IF NOT EXISTS
// leaves an existing table as it is, so a column added here does not reach a database file made
// earlier. No foreign keys are declared, so dependent rows must be deleted by hand. The key of
// course_members includes the role, so one account can hold two roles in a course, and position
// keeps the roster order.
constexpr char kSchema[] = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  uuid TEXT PRIMARY KEY, role INTEGER NOT NULL, phone TEXT NOT NULL, login_name TEXT NOT NULL,
  password TEXT NOT NULL, name TEXT NOT NULL, agora_uid INTEGER NOT NULL UNIQUE,
  logins INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  token TEXT PRIMARY KEY, account_uuid TEXT NOT NULL, device_type TEXT NOT NULL,
  device_id TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS courses(
  uuid TEXT PRIMARY KEY, number INTEGER NOT NULL UNIQUE, class_type TEXT NOT NULL,
  subject TEXT NOT NULL, grade TEXT NOT NULL, date TEXT NOT NULL, start_time TEXT NOT NULL,
  end_time TEXT NOT NULL, teacher_uuid TEXT NOT NULL, parent_uid INTEGER NOT NULL,
  appraise_uuid TEXT NOT NULL, course_type INTEGER NOT NULL, finished INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS course_members(
  course_uuid TEXT NOT NULL, account_uuid TEXT NOT NULL, role INTEGER NOT NULL,
  position INTEGER NOT NULL, PRIMARY KEY(course_uuid, account_uuid, role));
CREATE TABLE IF NOT EXISTS coursewares(
  uuid TEXT PRIMARY KEY, teacher_uuid TEXT NOT NULL, name TEXT NOT NULL, file TEXT NOT NULL,
  source_file TEXT NOT NULL, page_num INTEGER NOT NULL, conver_status INTEGER NOT NULL,
  update_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS courseware_pages(
  image_uuid TEXT PRIMARY KEY, courseware_uuid TEXT NOT NULL, page_no INTEGER NOT NULL,
  file TEXT NOT NULL, md5 TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,
  image_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS help_requests(
  uuid TEXT PRIMARY KEY, account_uuid TEXT NOT NULL, assistance_id TEXT NOT NULL,
  assistance_pwd TEXT NOT NULL, issue TEXT NOT NULL, status INTEGER NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS star_tags(
  uuid TEXT PRIMARY KEY, star INTEGER NOT NULL, content TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS submissions(
  id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, account_uuid TEXT NOT NULL,
  course_uuid TEXT NOT NULL, body TEXT NOT NULL, file TEXT NOT NULL, created_ms INTEGER NOT NULL);
)sql";

// The column order here is the index order in ReadAccount, ReadCourse and ReadCourseware, so
// change both sides together. Each text ends in a space so that a WHERE or ORDER BY can be
// appended directly.
constexpr char kAccountColumns[] =
    "SELECT uuid, role, phone, login_name, password, name, agora_uid FROM accounts ";
constexpr char kCourseColumns[] =
    "SELECT uuid, number, class_type, subject, grade, date, start_time, end_time, teacher_uuid, parent_uid, "
    "appraise_uuid, course_type, finished FROM courses ";
constexpr char kCoursewareColumns[] =
    "SELECT uuid, teacher_uuid, name, file, source_file, page_num, conver_status, update_time FROM coursewares ";

// Needs a statement built on kAccountColumns whose last Step returned a row. The login count is
// not among the columns, so it isn't carried in the row.
AccountRow ReadAccount(const SqliteStatement& row)
{
    AccountRow account;
    account.uuid = row.Text(0);
    account.role = static_cast<int>(row.Number(1));
    account.phone = row.Text(2);
    account.login_name = row.Text(3);
    account.password = row.Text(4);
    account.name = row.Text(5);
    // SQLite stores signed 64-bit integers, so a uid above the signed 32-bit range, such as
    // 4000000000, comes back unchanged.
    account.agora_uid = static_cast<uint32_t>(row.Number(6));
    return account;
}

// As with accounts, the indexes follow kCourseColumns and the statement must be standing on a row.
CourseRow ReadCourse(const SqliteStatement& row)
{
    CourseRow course;
    course.uuid = row.Text(0);
    course.number = row.Number(1);
    course.class_type = row.Text(2);
    course.subject = row.Text(3);
    course.grade = row.Text(4);
    course.date = row.Text(5);
    course.start_time = row.Text(6);
    course.end_time = row.Text(7);
    course.teacher_uuid = row.Text(8);
    course.parent_uid = static_cast<uint32_t>(row.Number(9));
    course.appraise_uuid = row.Text(10);
    course.course_type = static_cast<uint32_t>(row.Number(11));
    // SQLite has no boolean type; the flag is stored as 0 or 1 and anything but 0 reads as true.
    course.finished = row.Number(12) != 0;
    return course;
}

// The indexes follow kCoursewareColumns. The update time is unsigned in the row but signed in the
// database, so it is cast on the way in and back again here.
CoursewareRow ReadCourseware(const SqliteStatement& row)
{
    CoursewareRow courseware;
    courseware.uuid = row.Text(0);
    courseware.teacher_uuid = row.Text(1);
    courseware.name = row.Text(2);
    courseware.file = row.Text(3);
    courseware.source_file = row.Text(4);
    courseware.page_num = static_cast<uint32_t>(row.Number(5));
    courseware.conver_status = static_cast<uint32_t>(row.Number(6));
    courseware.update_time = static_cast<uint64_t>(row.Number(7));
    return courseware;
}

// Takes no lock and opens no transaction: the caller must hold lock_, and AddCourseware calls it
// inside its own transaction so that the pages are stored with their courseware.
void InsertPage(SqliteDatabase& db, const PageRow& page)
{
    SqliteStatement insert(
        db,
        "INSERT INTO courseware_pages(image_uuid, courseware_uuid, page_no, file, md5, width, "
        "height, image_name) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    // Braces allow only a widening that can't lose a value, so a field changed to a type that
    // doesn't fit would fail to compile.
    insert.Bind(1, page.image_uuid).Bind(2, page.courseware_uuid).Bind(3, int64_t{page.page_no});
    insert.Bind(4, page.file).Bind(5, page.md5).Bind(6, int64_t{page.width}).Bind(7, int64_t{page.height});
    insert.Bind(8, page.image_name).Run();
}

}  // namespace

void DevStore::Open(const std::string& path)
{
    Guard guard(lock_);
    db_.Open(path);
    db_.Exec(kSchema);
}

// Lists each table of the schema by name, so a new table must be added here too. The session maps
// in memory are left alone; a cleared token already fails at the lookup in sessions. Submission
// ids go on rising, because deleting rows does not reset an AUTOINCREMENT counter.
void DevStore::ClearAll()
{
    Guard guard(lock_);
    db_.Exec(
        "DELETE FROM meta; DELETE FROM accounts; DELETE FROM sessions; DELETE FROM courses; "
        "DELETE FROM course_members; DELETE FROM coursewares; DELETE FROM courseware_pages; "
        "DELETE FROM help_requests; DELETE FROM star_tags; DELETE FROM submissions;");
}

// An absent key and a key stored with an empty value both come back as empty text, so a caller
// can't tell them apart.
std::string DevStore::Meta(const std::string& key)
{
    Guard guard(lock_);
    SqliteStatement query(db_, "SELECT value FROM meta WHERE key = ?");
    query.Bind(1, key);
    return query.Step() ? query.Text(0) : std::string();
}

// The key is the primary key, so writing it again replaces the old value instead of adding a row.
void DevStore::SetMeta(const std::string& key, const std::string& value)
{
    Guard guard(lock_);
    SqliteStatement(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)")
        .Bind(1, key)
        .Bind(2, value)
        .Run();
}

// Leaves the login count out, so it starts at the schema's default of 0, which CountLogin relies
// on to spot a first login. The uuid and the uid must both be new, or the table's constraints
// reject the row.
void DevStore::AddAccount(const AccountRow& account)
{
    Guard guard(lock_);
    SqliteStatement insert(db_,
                           "INSERT INTO accounts(uuid, role, phone, login_name, password, name, agora_uid) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, account.uuid)
        .Bind(2, int64_t{account.role})
        .Bind(3, account.phone)
        .Bind(4, account.login_name);
    insert.Bind(5, account.password).Bind(6, account.name).Bind(7, int64_t{account.agora_uid}).Run();
}

// The where text becomes part of the SQL, so it must be a fixed text from this class with exactly
// one placeholder; the key is bound and never pasted in. Takes lock_ itself, so it must not be
// called while that is held. Gives the first match only, and the schema doesn't make phone or
// login name unique.
std::optional<AccountRow> DevStore::OneAccount(const char* where, const std::string& key)
{
    Guard guard(lock_);
    SqliteStatement query(db_, (std::string(kAccountColumns) + where).c_str());
    query.Bind(1, key);
    if (!query.Step())
        return std::nullopt;
    return ReadAccount(query);
}

// An empty phone is answered without a query, since it would otherwise match any account stored
// with an empty phone.
std::optional<AccountRow> DevStore::AccountByPhone(const std::string& phone)
{
    return phone.empty() ? std::nullopt : OneAccount("WHERE phone = ?", phone);
}

// Guards against empty text for the same reason as the phone lookup.
std::optional<AccountRow> DevStore::AccountByLoginName(const std::string& login_name)
{
    return login_name.empty() ? std::nullopt : OneAccount("WHERE login_name = ?", login_name);
}

std::optional<AccountRow> DevStore::AccountByUuid(const std::string& uuid)
{
    return OneAccount("WHERE uuid = ?", uuid);
}

// Finds the account through the stored session, then checks and renews the session's idle time. So
// each successful call counts as use and keeps the session alive.
std::optional<AccountRow> DevStore::AccountByToken(const std::string& token)
{
    if (token.empty())
        return std::nullopt;
    auto account = OneAccount("WHERE uuid = (SELECT account_uuid FROM sessions WHERE token = ?)", token);
    // The idle check comes after the lookup, so unknown tokens never enter the last-use map. An
    // expired session must lose its row as well: TouchSession has just dropped its entry, and a
    // token without an entry counts as fresh, so the next call would otherwise revive it.
    if (account && !TouchSession(token)) {
        RemoveSession(token);
        return std::nullopt;
    }
    return account;
}

// Returns false once if the token was idle for too long, and otherwise records this moment as its
// last use. A token without an entry passes. That is the case after a restart, when the sessions
// are still in the database but the map is empty, so their idle time starts anew.
bool DevStore::TouchSession(const std::string& token)
{
    std::lock_guard<std::mutex> guard(use_lock_);
    const SteadyClock::time_point now = SteadyClock::now();
    const auto found = last_use_.find(token);
    // Strictly longer than the limit: with a limit of 1000 ms, a gap of 1000 ms still passes and
    // 1001 ms does not.
    if (found != last_use_.end() && now - found->second > idle_limit_) {
        last_use_.erase(found);
        return false;
    }
    last_use_[token] = now;
    return true;
}

// Removes only the stored row, which is enough to make the token fail. It adds nothing to
// replaced_, so SessionReplaced won't report a session ended this way as replaced.
void DevStore::RemoveSession(const std::string& token)
{
    Guard guard(lock_);
    SqliteStatement(db_, "DELETE FROM sessions WHERE token = ?").Bind(1, token).Run();
}

// Only last-use times are kept, not expiry times, so a new limit applies to existing sessions at
// their next check.
void DevStore::SetSessionIdleLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> guard(use_lock_);
    idle_limit_ = limit;
}

// Lets a caller tell a token pushed out by a newer login from one that is merely unknown or
// expired. It is known only in memory, so a restart forgets it.
bool DevStore::SessionReplaced(const std::string& token)
{
    std::lock_guard<std::mutex> guard(use_lock_);
    return replaced_.count(token) != 0;
}

std::vector<AccountRow> DevStore::Accounts()
{
    Guard guard(lock_);
    SqliteStatement query(db_, (std::string(kAccountColumns) + "ORDER BY role, agora_uid").c_str());
    std::vector<AccountRow> accounts;
    while (query.Step())
        accounts.push_back(ReadAccount(query));
    return accounts;
}

// True only for the account's first counted login: a count of 0 becomes 1 and gives true, then 1
// becomes 2 and gives false. An unknown account gives false and changes nothing.
bool DevStore::CountLogin(const std::string& account_uuid)
{
    Guard guard(lock_);
    SqliteTransaction transaction(db_);
    SqliteStatement read(db_, "SELECT logins FROM accounts WHERE uuid = ?");
    read.Bind(1, account_uuid);
    // Must be read before the update below, which would make the count at least 1.
    const bool first = read.Step() && read.Number(0) == 0;
    SqliteStatement(db_, "UPDATE accounts SET logins = logins + 1 WHERE uuid = ?")
        .Bind(1, account_uuid)
        .Run();
    transaction.Commit();
    return first;
}

// Keeps one session for each combination of account, device type and device id: a new login there
// replaces the old one, while sessions on the account's other devices stay. The database part is
// committed first, then the maps in memory follow.
void DevStore::AddSession(const std::string& token, const std::string& account_uuid,
                          const std::string& device_type, const std::string& device_id, int64_t created_ms)
{
    // Declared outside the inner block because the tokens are collected under lock_ and used
    // afterwards under use_lock_.
    std::vector<std::string> older;
    {
        Guard guard(lock_);
        SqliteTransaction transaction(db_);
        // The old tokens have to be read before the delete, or there would be no way to tell which
        // ones were replaced.
        SqliteStatement same_device(
            db_, "SELECT token FROM sessions WHERE account_uuid = ? AND device_type = ? AND device_id = ?");
        same_device.Bind(1, account_uuid).Bind(2, device_type).Bind(3, device_id);
        while (same_device.Step())
            older.push_back(same_device.Text(0));
        SqliteStatement(db_,
                        "DELETE FROM sessions WHERE account_uuid = ? AND device_type = ? AND device_id = ?")
            .Bind(1, account_uuid)
            .Bind(2, device_type)
            .Bind(3, device_id)
            .Run();
        SqliteStatement insert(
            db_,
            "INSERT INTO sessions(token, account_uuid, device_type, device_id, created_ms) VALUES(?, ?, ?, ?, ?)");
        insert.Bind(1, token)
            .Bind(2, account_uuid)
            .Bind(3, device_type)
            .Bind(4, device_id)
            .Bind(5, created_ms)
            .Run();
        transaction.Commit();
    }
    // The inner block has ended, so lock_ is already released. Taking this lock inside it would
    // nest the two and call for a fixed order everywhere.
    std::lock_guard<std::mutex> guard(use_lock_);
    const SteadyClock::time_point now = SteadyClock::now();
    // Replaced tokens are told so for as long as a session could have lasted.
    for (auto it = replaced_.begin(); it != replaced_.end();)
        it = now - it->second > idle_limit_ ? replaced_.erase(it) : std::next(it);
    // A replaced token moves from one map to the other, with the time of replacement, which is
    // what the clean-up above measures at later logins.
    for (const std::string& token : older) {
        last_use_.erase(token);
        replaced_[token] = now;
    }
    // Starts the idle clock at login, so a session that is never used also runs out.
    last_use_[token] = now;
}

// Stores the course and its roster in one transaction, committed only after the last member, so a
// reader doesn't find a course with half its roster. The same account with the same role twice
// breaks the table's key.
void DevStore::AddCourse(const CourseRow& course, const std::vector<MemberRow>& members)
{
    Guard guard(lock_);
    SqliteTransaction transaction(db_);
    SqliteStatement insert(db_,
                           "INSERT INTO courses(uuid, number, class_type, subject, grade, date, start_time, "
                           "end_time, teacher_uuid, parent_uid, appraise_uuid, course_type, finished) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, course.uuid).Bind(2, course.number).Bind(3, course.class_type).Bind(4, course.subject);
    insert.Bind(5, course.grade).Bind(6, course.date).Bind(7, course.start_time).Bind(8, course.end_time);
    insert.Bind(9, course.teacher_uuid).Bind(10, int64_t{course.parent_uid}).Bind(11, course.appraise_uuid);
    insert.Bind(12, int64_t{course.course_type}).Bind(13, int64_t{course.finished}).Run();
    // Numbers the members 0, 1, 2 in the order given. Members sorts by this, and code that takes
    // the first student or technical assistant depends on it.
    int64_t position = 0;
    for (const MemberRow& member : members) {
        SqliteStatement add(
            db_, "INSERT INTO course_members(course_uuid, account_uuid, role, position) VALUES(?, ?, ?, ?)");
        add.Bind(1, course.uuid)
            .Bind(2, member.account_uuid)
            .Bind(3, int64_t{member.role})
            .Bind(4, position++);
        add.Run();
    }
    transaction.Commit();
}

// The caller must already hold lock_. The mutex is not recursive, so a method holding it can use
// this one but not Course.
std::optional<CourseRow> DevStore::CourseUnlocked(const std::string& uuid)
{
    SqliteStatement query(db_, (std::string(kCourseColumns) + "WHERE uuid = ?").c_str());
    query.Bind(1, uuid);
    if (!query.Step())
        return std::nullopt;
    return ReadCourse(query);
}

std::optional<CourseRow> DevStore::Course(const std::string& uuid)
{
    Guard guard(lock_);
    return CourseUnlocked(uuid);
}

// Looks in two places because the teacher is named in the course row and the others in the roster.
// Both uses of ?1 share the single bound value, and a course matching both ways still comes once.
// Date and time are sorted as text, so they come in time order only when zero-padded with the
// largest unit first: "9:00" would sort after "10:00".
std::vector<CourseRow> DevStore::CoursesOf(const std::string& account_uuid)
{
    Guard guard(lock_);
    SqliteStatement query(db_, (std::string(kCourseColumns) +
                                "WHERE teacher_uuid = ?1 OR uuid IN (SELECT course_uuid FROM course_members "
                                "WHERE account_uuid = ?1) ORDER BY date, start_time, number")
                                   .c_str());
    query.Bind(1, account_uuid);
    std::vector<CourseRow> courses;
    while (query.Step())
        courses.push_back(ReadCourse(query));
    return courses;
}

// Gives only account ids and roles, in the order they were added; LoadCourse looks up the
// accounts. An unknown course gives an empty list, the same as one without members.
std::vector<MemberRow> DevStore::Members(const std::string& course_uuid)
{
    Guard guard(lock_);
    SqliteStatement query(
        db_, "SELECT account_uuid, role FROM course_members WHERE course_uuid = ? ORDER BY position");
    query.Bind(1, course_uuid);
    std::vector<MemberRow> members;
    while (query.Step())
        members.push_back(MemberRow{query.Text(0), static_cast<int>(query.Number(1))});
    return members;
}

// Leaves the finished flag as it is, so a finished course moved to a later date still counts as
// over in IsOver. An unknown course changes nothing and isn't reported.
void DevStore::SetSchedule(const std::string& course_uuid, const std::string& date,
                           const std::string& start_time, const std::string& end_time)
{
    Guard guard(lock_);
    SqliteStatement update(db_, "UPDATE courses SET date = ?, start_time = ?, end_time = ? WHERE uuid = ?");
    update.Bind(1, date).Bind(2, start_time).Bind(3, end_time).Bind(4, course_uuid).Run();
}

// Can also clear the flag, after which the course's end time alone decides whether it is over.
void DevStore::SetFinished(const std::string& course_uuid, bool finished)
{
    Guard guard(lock_);
    SqliteStatement update(db_, "UPDATE courses SET finished = ? WHERE uuid = ?");
    update.Bind(1, int64_t{finished}).Bind(2, course_uuid).Run();
}

// Stores the courseware and its pages together or not at all from a reader's view. The page count
// is taken from the row and not counted from the pages, so the caller must keep the two in
// agreement.
void DevStore::AddCourseware(const CoursewareRow& courseware, const std::vector<PageRow>& pages)
{
    Guard guard(lock_);
    SqliteTransaction transaction(db_);
    SqliteStatement insert(db_,
                           "INSERT INTO coursewares(uuid, teacher_uuid, name, file, source_file, page_num, "
                           "conver_status, update_time) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, courseware.uuid).Bind(2, courseware.teacher_uuid).Bind(3, courseware.name);
    insert.Bind(4, courseware.file).Bind(5, courseware.source_file).Bind(6, int64_t{courseware.page_num});
    // The update time is unsigned 64-bit, which braces would refuse to narrow, so it needs the
    // explicit cast.
    insert.Bind(7, int64_t{courseware.conver_status})
        .Bind(8, static_cast<int64_t>(courseware.update_time))
        .Run();
    for (const PageRow& page : pages)
        InsertPage(db_, page);
    transaction.Commit();
}

std::optional<CoursewareRow> DevStore::Courseware(const std::string& uuid)
{
    Guard guard(lock_);
    SqliteStatement query(db_, (std::string(kCoursewareColumns) + "WHERE uuid = ?").c_str());
    query.Bind(1, uuid);
    if (!query.Step())
        return std::nullopt;
    return ReadCourseware(query);
}

// Latest update first. Two coursewares with the same update time are ordered by rowid, the later
// inserted first, so the list order stays stable between calls.
std::vector<CoursewareRow> DevStore::CoursewaresOf(const std::string& teacher_uuid)
{
    Guard guard(lock_);
    SqliteStatement query(db_, (std::string(kCoursewareColumns) +
                                "WHERE teacher_uuid = ? ORDER BY update_time DESC, rowid DESC")
                                   .c_str());
    query.Bind(1, teacher_uuid);
    std::vector<CoursewareRow> coursewares;
    while (query.Step())
        coursewares.push_back(ReadCourseware(query));
    return coursewares;
}

// Sorted by page number, whatever order the pages were inserted in. An unknown courseware gives an
// empty list and no error.
std::vector<PageRow> DevStore::Pages(const std::string& courseware_uuid)
{
    Guard guard(lock_);
    SqliteStatement query(db_,
                          "SELECT image_uuid, courseware_uuid, page_no, file, md5, width, height, image_name "
                          "FROM courseware_pages WHERE courseware_uuid = ? ORDER BY page_no");
    query.Bind(1, courseware_uuid);
    std::vector<PageRow> pages;
    while (query.Step()) {
        PageRow page;
        page.image_uuid = query.Text(0);
        page.courseware_uuid = query.Text(1);
        page.page_no = static_cast<int>(query.Number(2));
        page.file = query.Text(3);
        page.md5 = query.Text(4);
        page.width = static_cast<uint32_t>(query.Number(5));
        page.height = static_cast<uint32_t>(query.Number(6));
        page.image_name = query.Text(7);
        pages.push_back(page);
    }
    return pages;
}

// Changes the update time along with the file, so the courseware also moves in the order of
// CoursewaresOf.
void DevStore::SetSourceFile(const std::string& courseware_uuid, const std::string& file,
                             uint64_t update_time)
{
    Guard guard(lock_);
    SqliteStatement update(db_, "UPDATE coursewares SET source_file = ?, update_time = ? WHERE uuid = ?");
    update.Bind(1, file).Bind(2, static_cast<int64_t>(update_time)).Bind(3, courseware_uuid).Run();
}

// Deletes the pages by hand, since no cascade is declared, in one transaction with the courseware.
// Returns whether the courseware existed. The files on disk are the caller's to remove.
bool DevStore::DeleteCourseware(const std::string& uuid)
{
    Guard guard(lock_);
    SqliteTransaction transaction(db_);
    SqliteStatement(db_, "DELETE FROM courseware_pages WHERE courseware_uuid = ?").Bind(1, uuid).Run();
    SqliteStatement remove(db_, "DELETE FROM coursewares WHERE uuid = ?");
    remove.Bind(1, uuid).Run();
    // Read straight after the courseware delete, so that the count is of that row and not of the
    // pages deleted before it.
    const bool removed = remove.Changes() > 0;
    transaction.Commit();
    return removed;
}

// The creation time is passed separately because HelpRow has no field for it; it is stored but not
// read back by HelpRequest.
void DevStore::AddHelpRequest(const HelpRow& help, int64_t created_ms)
{
    Guard guard(lock_);
    SqliteStatement insert(
        db_,
        "INSERT INTO help_requests(uuid, account_uuid, assistance_id, assistance_pwd, issue, "
        "status, created_ms) VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, help.uuid)
        .Bind(2, help.account_uuid)
        .Bind(3, help.assistance_id)
        .Bind(4, help.assistance_pwd);
    insert.Bind(5, help.issue).Bind(6, int64_t{help.status}).Bind(7, created_ms).Run();
}

std::optional<HelpRow> DevStore::HelpRequest(const std::string& uuid)
{
    Guard guard(lock_);
    SqliteStatement query(db_,
                          "SELECT uuid, account_uuid, status, assistance_id, assistance_pwd, issue "
                          "FROM help_requests WHERE uuid = ?");
    query.Bind(1, uuid);
    if (!query.Step())
        return std::nullopt;
    // Filled by position, so the SELECT above follows the field order of HelpRow and not the
    // column order of the table. Change both together.
    return HelpRow{query.Text(0), query.Text(1), static_cast<int>(query.Number(2)),
                   query.Text(3), query.Text(4), query.Text(5)};
}

// Writes whatever status it is given, without checking the step from the old one; an unknown uuid
// changes nothing.
void DevStore::SetHelpStatus(const std::string& uuid, int status)
{
    Guard guard(lock_);
    SqliteStatement(db_, "UPDATE help_requests SET status = ? WHERE uuid = ?")
        .Bind(1, int64_t{status})
        .Bind(2, uuid)
        .Run();
}

void DevStore::AddStarTag(const StarTagRow& tag)
{
    Guard guard(lock_);
    SqliteStatement insert(db_, "INSERT INTO star_tags(uuid, star, content) VALUES(?, ?, ?)");
    insert.Bind(1, tag.uuid).Bind(2, int64_t{tag.star}).Bind(3, tag.content).Run();
}

// Sorted by uuid as text, so the order is fixed but not numeric: "tag-10" comes before "tag-2".
std::vector<StarTagRow> DevStore::StarTags(int star)
{
    Guard guard(lock_);
    SqliteStatement query(db_, "SELECT uuid, star, content FROM star_tags WHERE star = ? ORDER BY uuid");
    query.Bind(1, int64_t{star});
    std::vector<StarTagRow> tags;
    while (query.Step())
        tags.push_back(StarTagRow{query.Text(0), static_cast<int>(query.Number(1)), query.Text(2)});
    return tags;
}

// Leaves out the id, which SQLite assigns in rising order; SubmissionBodies depends on that for
// its order.
void DevStore::AddSubmission(const std::string& kind, const std::string& account_uuid,
                             const std::string& course_uuid, const std::string& body, const std::string& file,
                             int64_t created_ms)
{
    Guard guard(lock_);
    SqliteStatement insert(db_,
                           "INSERT INTO submissions(kind, account_uuid, course_uuid, body, file, created_ms) "
                           "VALUES(?, ?, ?, ?, ?, ?)");
    insert.Bind(1, kind)
        .Bind(2, account_uuid)
        .Bind(3, course_uuid)
        .Bind(4, body)
        .Bind(5, file)
        .Bind(6, created_ms);
    insert.Run();
}

int DevStore::CountSubmissions(const std::string& kind)
{
    Guard guard(lock_);
    SqliteStatement query(db_, "SELECT COUNT(*) FROM submissions WHERE kind = ?");
    query.Bind(1, kind);
    // COUNT(*) gives a row even when nothing matches, so an unknown kind is 0 through the first
    // branch.
    return query.Step() ? static_cast<int>(query.Number(0)) : 0;
}

// Oldest first. It sorts by id and not by creation time, so submissions made in the same
// millisecond still keep their order.
std::vector<std::string> DevStore::SubmissionBodies(const std::string& kind)
{
    Guard guard(lock_);
    SqliteStatement query(db_, "SELECT body FROM submissions WHERE kind = ? ORDER BY id");
    query.Bind(1, kind);
    std::vector<std::string> bodies;
    while (query.Step())
        bodies.push_back(query.Text(0));
    return bodies;
}

}  // namespace velqo
