#pragma once
// Document models over small containers made in code, for the model's tests.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"
#include "Support/AppSettings.h"
#include "Support/WorkQueues.h"
#include "TestSupport.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/TextureContainer.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texelforge::test {

// A one-level texture whose pixels cycle through the given indices.
inline radidu::Lump texture(const std::string& name, std::int64_t width, std::int64_t height,
                            std::vector<std::uint8_t> indices = {0},
                            std::optional<radidu::Palette> palette = std::nullopt) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = indices[i % indices.size()];
    std::vector<radidu::IndexedImage> mips;
    mips.emplace_back(width, height, std::move(pixels));
    return radidu::Lump(radidu::UUID(), name, radidu::MipTexture(std::move(mips), std::move(palette)));
}

// A texture with the four levels a WAD stores, so that it survives being written and read back.
inline radidu::Lump mipmapped(const std::string& name, std::int64_t side,
                              std::vector<std::uint8_t> indices = {0},
                              std::optional<radidu::Palette> palette = std::nullopt) {
    std::vector<radidu::IndexedImage> mips;
    for (std::int64_t level = 0; level < 4; ++level) {
        const std::int64_t size = std::max<std::int64_t>(side >> level, 1);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = indices[i % indices.size()];
        mips.emplace_back(size, size, std::move(pixels));
    }
    return radidu::Lump(radidu::UUID(), name, radidu::MipTexture(std::move(mips), std::move(palette)));
}

inline radidu::Lump opaque(const std::string& name, std::size_t byteCount) {
    return radidu::Lump(radidu::UUID(), name,
                        radidu::LumpPayload::opaque(0x42, std::vector<std::uint8_t>(byteCount, 7)));
}

// The same lump (same id) with other pixels.
inline radidu::Lump repainted(const radidu::Lump& lump, std::vector<std::uint8_t> indices) {
    const auto& level = lump.mipTexture()->mips.front();
    radidu::Lump result = lump;
    result.setPayload(texture(lump.name(), level.width(), level.height(), std::move(indices)).payload());
    return result;
}

inline std::vector<std::string> names(const std::vector<radidu::Lump>& lumps) {
    std::vector<std::string> result;
    for (const auto& lump : lumps)
        result.push_back(lump.name());
    return result;
}

inline DocumentModel::Selection ids(const std::vector<radidu::Lump>& lumps) {
    DocumentModel::Selection result;
    for (const auto& lump : lumps)
        result.insert(lump.id());
    return result;
}

// Lets every background count end and applies what it handed back.
inline void finishBackgroundWork() {
    WorkQueues::userInitiated().waitForDone();
    WorkQueues::writes().waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Keeps every thread of a pool (the user-initiated one unless told) busy until released, so that work started
// meanwhile waits in the queue: a test can then look at the state between starting work and its end without
// racing it.
class HeldPool {
public:
    explicit HeldPool(QThreadPool& pool = WorkQueues::userInitiated()) : threads_(pool.maxThreadCount()) {
        for (int i = 0; i < threads_; ++i)
            pool.start([this] {
                started_.release();
                release_.acquire();
            });
        started_.acquire(threads_);
    }
    ~HeldPool() { release(); }
    void release() {
        if (threads_ > 0) release_.release(std::exchange(threads_, 0));
    }

private:
    int threads_;
    QSemaphore started_, release_;
};

struct ModelTest : ::testing::Test {
    TempFolder temp;

    void TearDown() override {
        finishBackgroundWork();
        for (const char* key : {"viewGammaByFile", "groupAnimations"})
            AppSettings::store().remove(QString::fromLatin1(key));
    }

    // A document holding the lumps, with its game chosen unless `chosen` is empty.
    std::shared_ptr<WADDocument> document(std::vector<radidu::Lump> lumps, const std::string& game = "quake",
                                          std::optional<std::string> chosen = std::string(),
                                          std::optional<std::string> format = std::nullopt) {
        const auto& registry = radidu::GameProfileRegistry::standard();
        const auto profile = registry.resolve(game);
        auto made = std::make_shared<WADDocument>(std::nullopt, profile, temp.path());
        made->setStorage(
            radidu::TextureContainer(std::move(lumps), format.value_or(profile->defaultFormatID()), game));
        if (!chosen)
            made->setChosenGame(std::nullopt);
        else if (!chosen->empty())
            made->setChosenGame(*chosen);
        return made;
    }

    std::unique_ptr<DocumentModel> model(std::vector<radidu::Lump> lumps, const std::string& game = "quake") {
        return std::make_unique<DocumentModel>(document(std::move(lumps), game));
    }
};

} // namespace texelforge::test
