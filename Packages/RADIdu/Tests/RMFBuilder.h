/*
 * Builds RMF 2.2 files byte by byte for the reader tests. Each static method returns a fresh byte
 * vector for one structure, and join concatenates parts in order, so objects nest by passing one
 * builder's result into another. file lays out the header, the world class name, the world's
 * objects, the world entity tail, the world keys and a final unread string.
 */
#pragma once
// Hand-made Hammer RMF files for tests and fuzzing seeds.

#include "RADIdu/Binary/ByteWriter.h"

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace radidu::testing {

// Builds RMF 2.2 structures as Hammer writes them: strings carry their terminating 0 in their length.
class RMF {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The length byte counts the terminator: "abc" gives 4, 'a', 'b', 'c', 0.
    static Bytes text(std::string_view s) {
        ByteWriter w;
        w.uint8(static_cast<std::uint8_t>(s.size() + 1));
        w.bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
        w.uint8(0);
        return w.take();
    }

    // A 256-byte texture field, 64 zero bytes and the vertex count, then 12 zero bytes per vertex
    // and 36 more; 4 vertices make an 84-byte run after the count.
    static Bytes face(std::string_view texture, std::uint32_t vertices = 4) {
        ByteWriter w;
        w.string(texture, 256);
        w.zeros(64);
        w.uint32(vertices);
        w.zeros(12 * vertices + 36);
        return w.take();
    }

    // 11 zero bytes lie ahead of the face count, which the reader tests patch at that offset.
    static Bytes solid(std::initializer_list<Bytes> faces) {
        ByteWriter w;
        w.zeros(11);
        w.uint32(static_cast<std::uint32_t>(faces.size()));
        for (const auto& f : faces)
            w.bytes(f);
        return w.take();
    }

    // Objects, each with its class name in front.
    static Bytes solidObject(std::initializer_list<Bytes> faces) {
        return join({text("CMapSolid"), solid(faces)});
    }

    static Bytes pairs(std::initializer_list<std::pair<std::string_view, std::string_view>> keyValues) {
        ByteWriter w;
        w.uint32(static_cast<std::uint32_t>(keyValues.size()));
        for (const auto& [k, v] : keyValues) {
            w.bytes(text(k));
            w.bytes(text(v));
        }
        return w.take();
    }

    // Every entity built here is a func_wall with fixed key-value pairs; only its solids vary.
    static Bytes entityObject(std::initializer_list<Bytes> solidObjects) {
        ByteWriter w;
        w.bytes(text("CMapEntity"));
        w.zeros(7);
        w.uint32(static_cast<std::uint32_t>(solidObjects.size()));
        for (const auto& s : solidObjects)
            w.bytes(s);
        w.bytes(text("func_wall"));
        w.zeros(8);
        w.bytes(pairs({{"classname", "func_wall"}, {"rendermode", "4"}}));
        w.zeros(30);
        return w.take();
    }

    // Seven zero bytes ahead of the object count, a layout shared by groups and the world.
    static Bytes container(std::initializer_list<Bytes> objects) {
        ByteWriter w;
        w.zeros(7);
        w.uint32(static_cast<std::uint32_t>(objects.size()));
        for (const auto& o : objects)
            w.bytes(o);
        return w.take();
    }

    static Bytes groupObject(std::initializer_list<Bytes> objects) {
        return join({text("CMapGroup"), container(objects)});
    }

    // The version float's bit pattern comes first, then "RMF" at offset 4, the visgroup count and
    // 140 zero bytes per visgroup.
    static Bytes header(float version = 2.2f, std::uint32_t visgroups = 0) {
        ByteWriter w;
        w.uint32(std::bit_cast<std::uint32_t>(version));
        w.bytes(std::array<std::uint8_t, 3>{'R', 'M', 'F'});
        w.uint32(visgroups);
        w.zeros(140 * std::size_t{visgroups});
        return w.take();
    }

    // The world entity's class name and header, in front of its key-value pairs.
    static Bytes worldTail() { return join({text("worldspawn"), Bytes(8, 0)}); }

    static Bytes
    file(std::initializer_list<Bytes> worldObjects,
         std::initializer_list<std::pair<std::string_view, std::string_view>> worldKeys = {{"classname",
                                                                                            "worldspawn"}},
         std::uint32_t visgroups = 0) {
        // What follows the world's key-value pairs is never read.
        return join({header(2.2f, visgroups), text("CMapWorld"), container(worldObjects), worldTail(),
                     pairs(worldKeys), text("DOCINFO (not read)")});
    }

    static Bytes join(std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

} // namespace radidu::testing
