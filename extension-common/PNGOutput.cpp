/*
 * Draws a picture, encodes it as PNG in memory and hands the bytes to a StagedFile, which puts
 * them in place. When a deadline is given, a Watchdog's callback races `put` for the StagedFile.
 * `abandon` decides the race: once the file is placed the callback does nothing, and otherwise it
 * removes the file, reports and calls `expired`.
 */
#include "PNGOutput.h"

#include "Messages.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <cstdint>
#include <span>

namespace texelforge {

namespace {

std::string duration(std::chrono::milliseconds limit) {
    // Whole seconds are shown as seconds: 2000 gives "2 s", 1500 gives "1500 ms", 0 gives "0 ms".
    if (limit.count() > 0 && limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

std::optional<QByteArray> encoded(const QImage& image) {
    // A null image yields no bytes, so it is reported like a failed encoding.
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return png;
}

} // namespace

PNGOutput::PNGOutput(const std::filesystem::path& input, std::filesystem::path destination,
                     std::string purpose, Messages& messages,
                     const std::optional<CommandLine::Deadline>& deadline)
    : input_(input.string()), messages_(messages), file_(std::move(destination), std::move(purpose)) {
    if (!deadline) return;
    // The lambda copies the deadline, so the caller's optional need not outlive the output.
    watchdog_ = std::make_unique<Watchdog>(deadline->limit, [this, deadline = *deadline] {
        // A PNG already in place is a success about to be reported.
        if (!file_.abandon()) return;
        messages_.line(input_ + ": gave up after " + duration(deadline.limit));
        // `expired` runs only after the message is written, because it must end the process.
        deadline.expired();
    });
}

int PNGOutput::put(const std::function<std::optional<QImage>()>& draw, std::string_view what) {
    std::optional<QByteArray> png;
    try {
        // A drawing that returns none and an encoding that fails both leave `png` empty, so they
        // share one message.
        if (const auto image = draw()) png = encoded(*image);
    } catch (const std::exception&) {
        // Out of memory for the image or its encoding: no PNG, like any other failure.
    }
    if (!png) {
        messages_.line(input_ + ": cannot draw the " + std::string(what));
        return CommandLine::failed;
    }
    try {
        file_.put(std::span(reinterpret_cast<const std::uint8_t*>(png->constData()),
                            static_cast<std::size_t>(png->size())));
    } catch (const std::filesystem::filesystem_error& e) {
        messages_.line(file_.destination().string() + ": " + e.code().message());
        return CommandLine::failed;
    }
    return CommandLine::succeeded;
}

} // namespace texelforge
