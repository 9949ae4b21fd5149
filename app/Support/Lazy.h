#pragma once
// An object made the first time it is read, by the factory it was given, and the same one on every later
// read. Main thread only; throws what the factory throws.

#include <functional>
#include <memory>
#include <utility>

namespace texelforge {

template <typename T> class Lazy {
public:
    explicit Lazy(std::function<std::unique_ptr<T>()> make = [] { return std::make_unique<T>(); })
        : make_(std::move(make)) {}

    T& get() {
        if (!made_) made_ = make_();
        return *made_;
    }
    bool isMade() const { return made_ != nullptr; }

private:
    std::function<std::unique_ptr<T>()> make_;
    std::unique_ptr<T> made_;
};

} // namespace texelforge
