#include "Thumbnailer.h"

#include "ExtensionBadge.h"
#include "StagedFile.h"
#include "ThumbnailProvider.h"
#include "Watchdog.h"

#include "RADIdu/Formats/WADError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <mutex>

namespace texelforge::Thumbnailer {

namespace {

constexpr const char* usage = "usage: texelforge-thumbnailer -s SIZE INPUT OUTPUT\n";

struct Arguments {
    int size = 0;
    std::filesystem::path input;
    std::filesystem::path output;
};

// Lines to the error stream from the main thread and from the deadline's.
class Messages {
public:
    explicit Messages(std::ostream& stream) : stream_(stream) {}
    // One line, whatever control characters a file name brings.
    void line(std::string text) {
        std::replace_if(
            text.begin(), text.end(), [](char c) { return (c >= 0 && c < ' ') || c == 0x7F; }, '?');
        std::lock_guard lock(lock_);
        stream_ << programName << ": " << text << '\n';
        stream_.flush();
    }

private:
    std::mutex lock_;
    std::ostream& stream_;
};

std::optional<int> parseSize(const std::string& text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < smallestSize || value > largestSize)
        return std::nullopt;
    return value;
}

// The arguments, or the reason they are wrong; nullopt with an empty reason asks for help.
std::optional<Arguments> parse(const std::vector<std::string>& arguments, std::string& problem) {
    std::optional<std::string> sizeText;
    std::vector<std::string> paths;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            return std::nullopt;
        } else if (options && argument == "-s") {
            if (i + 1 == arguments.size()) {
                problem = "-s needs a SIZE";
                return std::nullopt;
            }
            sizeText = arguments[++i];
        } else if (options && argument.starts_with("-s")) {
            sizeText = argument.substr(2);
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            problem = "unknown option " + argument;
            return std::nullopt;
        } else {
            paths.push_back(argument);
        }
    }
    if (!sizeText) {
        problem = "no SIZE given";
        return std::nullopt;
    }
    const auto size = parseSize(*sizeText);
    if (!size) {
        problem = "SIZE must be a whole number from " + std::to_string(smallestSize) + " to " +
                  std::to_string(largestSize) + ", not " + *sizeText;
        return std::nullopt;
    }
    if (paths.size() != 2) {
        problem = "INPUT and OUTPUT needed";
        return std::nullopt;
    }
    return Arguments{*size, paths[0], paths[1]};
}

std::string duration(std::chrono::milliseconds limit) {
    if (limit.count() > 0 && limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ThumbnailProvider::Failure&) {
        return "no texture to show";
    } catch (const radidu::WADError& e) {
        return e.what();
    } catch (const std::filesystem::filesystem_error& e) {
        // How FileSource::open refuses a FIFO, device or socket.
        if (e.code() == std::errc::not_supported) return "not a regular file";
        return e.code().message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// The reply drawn as the system would: a transparent square with the textures, then the badge.
std::optional<QByteArray> pngOf(const ThumbnailProvider::Reply& reply) {
    QImage image(reply.contextSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (!reply.drawingBlock(painter)) return std::nullopt;
        ExtensionBadge::draw(reply.extensionBadge, QRectF(QPointF(0, 0), QSizeF(reply.contextSize)), painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return png;
}

} // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const std::optional<Deadline>& deadline) {
    Messages messages(err);
    std::string problem;
    const auto parsed = parse(arguments, problem);
    if (!parsed) {
        if (problem.empty()) {
            out << usage;
            return succeeded;
        }
        messages.line(problem);
        err << usage;
        return misused;
    }
    const std::string input = parsed->input.string();

    StagedFile output(parsed->output);
    std::unique_ptr<Watchdog> watchdog;
    if (deadline) {
        watchdog = std::make_unique<Watchdog>(deadline->limit, [&output, &messages, &input, &deadline] {
            // A thumbnail already in place is a success about to be reported.
            if (!output.abandon()) return;
            messages.line(input + ": gave up after " + duration(deadline->limit));
            deadline->expired();
        });
    }

    std::optional<ThumbnailProvider::Reply> reply;
    std::exception_ptr error;
    ThumbnailProvider().provideThumbnail(
        {parsed->input, QSize(parsed->size, parsed->size)},
        [&](std::optional<ThumbnailProvider::Reply> r, std::exception_ptr e) {
            reply = std::move(r);
            error = e;
        });
    if (!reply) {
        messages.line(input + ": " + describe(error));
        return failed;
    }
    std::optional<QByteArray> png;
    try {
        png = pngOf(*reply);
    } catch (const std::exception&) {
        // Out of memory for the image or its encoding: no thumbnail, like any other failure.
    }
    if (!png) {
        messages.line(input + ": cannot draw the thumbnail");
        return failed;
    }
    try {
        output.put(std::span(reinterpret_cast<const std::uint8_t*>(png->constData()),
                             static_cast<std::size_t>(png->size())));
    } catch (const std::filesystem::filesystem_error& e) {
        messages.line(parsed->output.string() + ": " + e.code().message());
        return failed;
    }
    return succeeded;
}

} // namespace texelforge::Thumbnailer
