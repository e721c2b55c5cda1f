/*
 * Builds a small folder tree under a test folder of its own, from paths relative to its root,
 * creating parent folders as needed.
 */
#include "tests/hostprobe/fixture_tree.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <unistd.h>

namespace velqo::test {

FixtureTree::FixtureTree(const std::string& name)
    : root_(TestEnvironment::MakeFolder(QString::fromStdString(name)).toStdString())
{
}

void FixtureTree::Folder(const std::string& relative) const
{
    QDir(QString::fromStdString(root_)).mkpath(QString::fromStdString(relative));
}

void FixtureTree::Write(const std::string& relative, const std::string& content) const
{
    std::string path = root_ + "/" + relative;
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    // Replaces earlier content; binary mode writes the bytes unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void FixtureTree::Link(const std::string& relative, const std::string& target) const
{
    // An entry already at the path is removed first, because symlink fails on an existing one. The
    // target is stored as given and need not exist.
    std::string path = root_ + "/" + relative;
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    ::unlink(path.c_str());
    if (::symlink(target.c_str(), path.c_str()) != 0)
        throw std::runtime_error("symlink failed: " + path);
}

}  // namespace velqo::test
