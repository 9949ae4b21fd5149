#pragma once
// What a lump holds: a mip texture, or the type byte and bytes of any other lump (kept as they are).

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Model/MipTexture.h"

#include <cstdint>
#include <variant>

namespace radidu {

struct OpaqueLump {
    std::uint8_t type;
    FileSlice bytes;
    bool operator==(const OpaqueLump& other) const { return type == other.type && bytes == other.bytes; }
};

class LumpPayload {
public:
    LumpPayload(MipTexture texture) : value_(std::move(texture)) {}
    LumpPayload(OpaqueLump opaque) : value_(std::move(opaque)) {}

    static LumpPayload opaque(std::uint8_t type, FileSlice bytes) { return OpaqueLump{type, std::move(bytes)}; }
    // Opaque bytes in a new in-memory slice.
    static LumpPayload opaque(std::uint8_t type, std::vector<std::uint8_t> data) {
        return OpaqueLump{type, FileSlice(std::move(data))};
    }

    bool isMipTexture() const { return std::holds_alternative<MipTexture>(value_); }
    const MipTexture* mipTexture() const { return std::get_if<MipTexture>(&value_); }
    MipTexture* mipTexture() { return std::get_if<MipTexture>(&value_); }
    const OpaqueLump* opaqueLump() const { return std::get_if<OpaqueLump>(&value_); }

    bool operator==(const LumpPayload& other) const { return value_ == other.value_; }

private:
    std::variant<MipTexture, OpaqueLump> value_;
};

} // namespace radidu
