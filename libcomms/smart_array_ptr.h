#pragma once

#include <cstddef>

namespace velqo {

// Owns a heap array and releases it with array deletion.
template <typename T>
class SmartArrayPtr {
public:
    explicit SmartArrayPtr(T* array = nullptr) : array_(array) {}
    ~SmartArrayPtr() { delete[] array_; }
    SmartArrayPtr(const SmartArrayPtr&) = delete;
    SmartArrayPtr& operator=(const SmartArrayPtr&) = delete;

    T* get() const { return array_; }
    T& operator[](std::size_t index) const { return array_[index]; }

private:
    T* array_;
};

template <typename T>
class auto_array_ptr : public SmartArrayPtr<T> {
public:
    using SmartArrayPtr<T>::SmartArrayPtr;
};

}  // namespace velqo
