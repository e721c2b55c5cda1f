#pragma once

#include <QString>

namespace velqo {

// What the save dialog of a download proposes: the file path and the
// filter of the download's suffix.
struct SaveProposal {
    QString path;
    QString filter;
};

// A name from the web view or the server made one plain file name: path
// separators and NUL become "_", surrounding blanks and leading dots go (so
// "." and ".." give an empty text).
QString PlainFileName(const QString& name);

// The proposal for a download the web view suggests to call suggest_name:
// the courseware's name when one is known for its address (with the
// download's suffix when it lacks it), in the folder of the last save when
// there was one; a name already taken there becomes "<base>(1).<suffix>".
SaveProposal ProposeSaveFile(const QString& suggest_name, const QString& courseware_name,
                             const QString& remembered_folder);

// The folder of the last save of this process; empty until the first.
QString RememberedSaveFolder();
void SetRememberedSaveFolder(const QString& folder);

}  // namespace velqo
