#pragma once

#include <string>

namespace velqo::test {

// A folder of files laid out like /proc, /sys and /etc, for the providers
// to read through an inventory root.
class FixtureTree {
public:
    explicit FixtureTree(const std::string& name);

    const std::string& Root() const { return root_; }
    // Writes a file (folders made as needed), replacing an earlier one.
    void Write(const std::string& relative, const std::string& content) const;
    void Folder(const std::string& relative) const;
    // A symbolic link at `relative` pointing at `target` as given.
    void Link(const std::string& relative, const std::string& target) const;

private:
    std::string root_;
};

}  // namespace velqo::test
