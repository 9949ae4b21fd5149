// Lists a WAD's textures with the libraries alone and nothing else, as the plain listing of
// "texelforge-actions list" prints them: "name  width × height · kind", then each problem indented. The
// WAD read, its game's rules applied by the validator, each kind and message described. The bare work of
// the listing, for comparing the two processes side by side (AppActionsProcessBench). Exits 1 when the WAD
// can't be read.

#include "BareWAD.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Validation/Validator.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: list-wad WAD\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::filesystem::path wad = argv[1];
    auto loaded = bare::readWAD(wad);
    if (!loaded) return 1;
    const auto container = std::move(*loaded);
    const auto profile = radidu::GameProfileRegistry::standard().resolve(container.gameProfileID);
    const auto issues = radidu::Validator(*profile).validate(container);
    const bool decalWAD = profile->isDecalWAD(wad.filename().string());
    QByteArray out;
    for (const auto& lump : container.lumps) {
        const auto* texture = lump.mipTexture();
        if (!texture) continue;
        const auto facts = lump.facts();
        const auto kind = profile->classify(facts);
        const auto title = texelforgekit::LumpDescription::kindTitle(
            kind, profile->animationFrame(facts), profile->isTranslucent(facts),
            profile->decalColor(*texture, kind, decalWAD).has_value());
        out += (QString::fromStdString(lump.name()) +
                QStringLiteral("  %1 × %2 · %3\n").arg(texture->width()).arg(texture->height()).arg(title))
                   .toUtf8();
        if (const auto found = issues.find(lump.id()); found != issues.end())
            for (const auto& issue : found->second)
                out += (QStringLiteral("    ") + texelforgekit::LumpDescription::message(issue) +
                        QLatin1Char('\n'))
                           .toUtf8();
    }
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    return 0;
}
