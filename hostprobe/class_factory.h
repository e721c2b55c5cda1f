#pragma once

namespace velqo {

// Makes new objects of T; the caller owns what it returns.
template <class T>
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual T* CreateInstance() = 0;
};

}  // namespace velqo
