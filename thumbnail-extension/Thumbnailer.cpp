/*
 * Parses the command line, asks ThumbnailProvider for a reply, draws it into an image with the
 * badge and gives that image to PNGOutput, which writes OUTPUT. Help, version and usage errors are
 * answered through CommandLine before any PNGOutput is made. The provider calls its handler before
 * it returns, so the reply or error is known as soon as the call ends, and a missing reply is
 * reported through Messages as the failed status.
 */
#include "Thumbnailer.h"

#include "ExtensionBadge.h"
#include "Messages.h"
#include "PNGOutput.h"
#include "ThumbnailProvider.h"

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

namespace texelforge::Thumbnailer {

namespace {

// Printed alone for a usage error and at the head of the help text.
constexpr const char* usage = "usage: texelforge-thumbnailer -s SIZE INPUT OUTPUT\n"
                              "       texelforge-thumbnailer --help | --version\n";

std::string help() {
    return std::string(usage) +
           "\nMakes the thumbnail of the WAD file INPUT for file managers and writes it to OUTPUT: a PNG of\n"
           "SIZE × SIZE pixels, one or four of its textures on a transparent square with the badge \"WAD\".\n"
           "SIZE is a whole number of pixels from " +
           std::to_string(smallestSize) + " to " + std::to_string(largestSize) +
           ". OUTPUT appears whole or not at all.\n"
           "\nExit codes:\n"
           "  0  the PNG was written\n"
           "  1  no thumbnail: INPUT can’t be read, has no texture to show, or takes more than 10 seconds;\n"
           "     one line on the error stream says why, and OUTPUT is not written\n"
           "  2  usage: an unknown option, SIZE, INPUT or OUTPUT missing or wrong, or more paths than two\n";
}

// Says which program left a temporary file behind, should the process be killed while it writes.
constexpr const char* temporaryPurpose = "thumbnail";

// The default size of 0 is never returned: `parse` rejects anything outside the allowed range.
struct Arguments {
    int size = 0;
    std::filesystem::path input;
    std::filesystem::path output;
};

// The arguments, or the reason they are wrong; nullopt with an empty reason asks for help, or for the
// version when `version` is set.
std::optional<Arguments> parse(const std::vector<std::string>& arguments, std::string& problem,
                               bool& version) {
    std::optional<std::string> sizeText;
    std::vector<std::string> paths;
    // After "--" every argument is a path, even one like "-s" or "-x".
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            // Help is asked for by nullopt with an empty `problem` and `version` left false.
            return std::nullopt;
        } else if (options && argument == "--version") {
            version = true;
            return std::nullopt;
        } else if (options && argument == "-s") {
            // A "-s" that is the last argument has no SIZE to take.
            if (i + 1 == arguments.size()) {
                problem = "-s needs a SIZE";
                return std::nullopt;
            }
            // A later -s replaces an earlier one, so the last SIZE given wins.
            sizeText = arguments[++i];
        } else if (options && argument.starts_with("-s")) {
            // The attached form, "-s64". A word such as "-size" also lands here, giving the SIZE
            // text "ize", which the range check below rejects.
            sizeText = argument.substr(2);
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            problem = "unknown option " + argument;
            return std::nullopt;
        } else {
            paths.push_back(argument);
        }
    }
    // SIZE is checked before the paths, so a command that lacks both reports the missing SIZE.
    if (!sizeText) {
        problem = "no SIZE given";
        return std::nullopt;
    }
    const auto size = CommandLine::parseInteger(*sizeText);
    if (!size || *size < smallestSize || *size > largestSize) {
        problem = "SIZE must be a whole number from " + std::to_string(smallestSize) + " to " +
                  std::to_string(largestSize) + ", not " + *sizeText;
        return std::nullopt;
    }
    if (paths.size() != 2) {
        // With four paths a, b, c and d this reads "2 paths too many: INPUT and OUTPUT expected,
        // got “a” “b” “c” “d”".
        problem = paths.empty()       ? "INPUT and OUTPUT needed"
                  : paths.size() == 1 ? "OUTPUT needed after INPUT"
                  : paths.size() == 3 ? "one path too many"
                                      : std::to_string(paths.size() - 2) + " paths too many";
        if (paths.size() > 2) {
            problem += ": INPUT and OUTPUT expected, got";
            for (const auto& path : paths)
                problem += " “" + path + "”";
        }
        return std::nullopt;
    }
    return Arguments{*size, paths[0], paths[1]};
}

// The reply drawn as the system would: a transparent square with the textures, then the badge.
std::optional<QImage> imageOf(const ThumbnailProvider::Reply& reply) {
    QImage image(reply.contextSize, QImage::Format_ARGB32_Premultiplied);
    // A null image, for example when the allocation fails, means no thumbnail.
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that it ends before the image is returned.
        QPainter painter(&image);
        // When the block draws nothing the badge is skipped too and there is no image.
        if (!reply.drawingBlock(painter)) return std::nullopt;
        ExtensionBadge::draw(reply.extensionBadge, QRectF(QPointF(0, 0), QSizeF(reply.contextSize)), painter);
    }
    return image;
}

} // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const std::optional<Deadline>& deadline) {
    Messages messages(err, programName);
    std::string problem;
    bool version = false;
    const auto parsed = parse(arguments, problem, version);
    // Version is tested first because `parsed` is nullopt both for it and for help or a usage
    // problem.
    if (version) return CommandLine::answerVersion(programName, out, messages);
    if (!parsed) return CommandLine::answerUsage(problem, usage, help(), out, messages);

    PNGOutput output(parsed->input, parsed->output, temporaryPurpose, messages, deadline);
    std::optional<ThumbnailProvider::Reply> reply;
    std::exception_ptr error;
    // The handler runs before this call returns, so capturing `reply` and `error` by reference
    // leaves them set afterwards.
    ThumbnailProvider().provideThumbnail(
        {parsed->input, QSize(parsed->size, parsed->size)},
        [&](std::optional<ThumbnailProvider::Reply> r, std::exception_ptr e) {
            reply = std::move(r);
            error = e;
        });
    if (!reply) {
        // `error` is the provider's exception: an open, unfinished-file or WAD error, or Failure.
        messages.failure(parsed->input, error);
        return failed;
    }
    // The image is drawn only when `put` calls the lambda, and the exit status is the one `put`
    // returns.
    return output.put([&reply] { return imageOf(*reply); }, "thumbnail");
}

} // namespace texelforge::Thumbnailer
