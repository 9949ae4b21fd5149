#pragma once
// Extra per-texture fields a format might carry. No reader of ours fills them in, but they take part in
// equality and facts, and changing them drops a lump's kept directory entry like any content change.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace radidu {

struct TextureMetadata {
    std::optional<std::uint32_t> flags;
    std::optional<std::uint32_t> contents;
    std::optional<std::int32_t> value;
    std::optional<std::string> nextFrame;
    std::optional<std::string> storedName;
    std::optional<std::vector<std::uint8_t>> raw;

    bool operator==(const TextureMetadata&) const = default;
};

// Metadata as lumps and their facts hold it: read and compared like std::optional<TextureMetadata>, but
// behind a shared pointer, since hardly any lump has some and in place it would take 136 bytes of each
// (a WAD may have a million lumps).
class LumpMetadata {
public:
    LumpMetadata() = default;
    LumpMetadata(std::nullopt_t) {}
    LumpMetadata(TextureMetadata value) : value_(std::make_shared<const TextureMetadata>(std::move(value))) {}
    LumpMetadata(std::optional<TextureMetadata> value) {
        if (value) value_ = std::make_shared<const TextureMetadata>(std::move(*value));
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const TextureMetadata& operator*() const { return *value_; }
    const TextureMetadata* operator->() const { return value_.get(); }

    bool operator==(const LumpMetadata& other) const {
        return value_ == other.value_ || (value_ && other.value_ && *value_ == *other.value_);
    }
    bool operator==(const TextureMetadata& other) const { return value_ && *value_ == other; }

private:
    std::shared_ptr<const TextureMetadata> value_;
};

} // namespace radidu
