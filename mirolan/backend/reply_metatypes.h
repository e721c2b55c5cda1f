#pragma once

// The reply records that the facade's signals carry, known to Qt's type
// system so that queued signals (from the request threads to the user
// interface) can copy them. ResponseCallbackRegistry registers them at run
// time under the names the signals use.

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/member_records.h"
#include "libbedrock/api/recording_records.h"
#include "libbedrock/api/remote_help_records.h"

#include <QMetaType>
#include <QPixmap>

#include <string>

Q_DECLARE_METATYPE(velqo::LoginResponse)
Q_DECLARE_METATYPE(velqo::EnterCourseRoomResponse)
Q_DECLARE_METATYPE(velqo::FinishCourseResponse)
Q_DECLARE_METATYPE(velqo::CoursewareImgListResponse)
Q_DECLARE_METATYPE(velqo::CoursewareImgResponse)
Q_DECLARE_METATYPE(velqo::UploadCoursewareResponse)
Q_DECLARE_METATYPE(velqo::CoursewareListResponse)
Q_DECLARE_METATYPE(velqo::DeleteCoursewareResponse)
Q_DECLARE_METATYPE(velqo::CourseListResponse)
Q_DECLARE_METATYPE(velqo::DelayCourseResponse)
Q_DECLARE_METATYPE(velqo::FeedbackResponse)
Q_DECLARE_METATYPE(velqo::RemoteHelpResponse)
Q_DECLARE_METATYPE(velqo::CancelRmtHelpResponse)
Q_DECLARE_METATYPE(velqo::QueryRmtHelpStateResponse)
Q_DECLARE_METATYPE(velqo::TeacherCommentResponse)
Q_DECLARE_METATYPE(velqo::StudentCommentResponse)
Q_DECLARE_METATYPE(velqo::StarCommentResponse)
Q_DECLARE_METATYPE(velqo::SaveDeviceInfoResponse)
Q_DECLARE_METATYPE(velqo::CoursewareInfoResponse)
Q_DECLARE_METATYPE(velqo::AllAgoraUserInfoResponse)
Q_DECLARE_METATYPE(velqo::StartRecordResponse)
Q_DECLARE_METATYPE(velqo::StopRecordResponse)
Q_DECLARE_METATYPE(std::string)
// The avatar signal's pixmap, which may be queued to a thread of its receiver.
Q_DECLARE_METATYPE(QPixmap*)
