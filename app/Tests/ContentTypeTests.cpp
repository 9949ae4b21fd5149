/*
 * Checks the ContentType table: looking types up by identifier and by MIME type, matching the WAD
 * signature, and that the shipped shared-mime-info XML declares each type exactly once with the
 * same globs, parent types and magic strings as the table.
 */
#include "Support/ContentType.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace texelforge;

TEST(ContentTypeTests, IdentifiersMapToTheirMimeTypes) {
    EXPECT_EQ(ContentType::quakeWAD().identifier, "org.texelforge.wad");
    EXPECT_EQ(ContentType::quakeWAD().mimeType, "application/x-texelforge-wad");
    EXPECT_FALSE(ContentType::quakeWAD().exported);
    EXPECT_EQ(ContentType::texelforgeMiptex().identifier, "org.texelforge.miptex");
    EXPECT_EQ(ContentType::texelforgeMiptex().mimeType, "application/x-org.texelforge.miptex");
    EXPECT_TRUE(ContentType::texelforgeMiptex().exported);
    // Lookups return a pointer to the same instance each accessor returns, and nullptr for an
    // unknown identifier.
    EXPECT_EQ(ContentType::withIdentifier("org.texelforge.wad"), &ContentType::quakeWAD());
    EXPECT_EQ(ContentType::withMimeType("application/x-org.texelforge.miptex"),
              &ContentType::texelforgeMiptex());
    EXPECT_EQ(ContentType::withIdentifier("com.example.wad"), nullptr);
}

TEST(ContentTypeTests, WADsAreRecognisedByTheirSignature) {
    // The length comes from strlen, so a test string ends at its first zero byte and cannot
    // contain one.
    const auto bytes = [](const char* text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
    };
    const auto& wad = ContentType::quakeWAD();
    // Matching is a case-sensitive check on the leading bytes: longer content passes, while "WAD"
    // (too short), "PWAD" and "wad2" fail.
    EXPECT_TRUE(wad.matchesContent(bytes("WAD2\x01")));
    EXPECT_TRUE(wad.matchesContent(bytes("WAD3")));
    EXPECT_FALSE(wad.matchesContent(bytes("PWAD")));
    EXPECT_FALSE(wad.matchesContent(bytes("wad2")));
    EXPECT_FALSE(wad.matchesContent(bytes("WAD")));
}

// The shipped shared-mime-info file declares what the table says.
TEST(ContentTypeTests, TheMimeInfoFileDeclaresEveryType) {
    QFile file(QStringLiteral(TEXELFORGE_APP_RESOURCES "/texelforge-mime.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The type whose mime-type element was opened last; glob, parent and match elements that
    // follow are filed under it.
    QString current;
    std::map<QString, QStringList> globs, magic, parents;
    std::map<QString, int> declared;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("mime-type")) {
            current = attributes.value("type").toString();
            // Counted rather than just recorded, so that a type declared twice shows up as a count
            // of 2.
            ++declared[current];
        } else if (xml.name() == QLatin1String("sub-class-of")) {
            parents[current] << attributes.value("type").toString();
        } else if (xml.name() == QLatin1String("glob")) {
            globs[current] << attributes.value("pattern").toString();
        } else if (xml.name() == QLatin1String("match")) {
            // Only string matches at offset 0 are accepted, because the table's signatures carry
            // no offset or kind.
            EXPECT_EQ(attributes.value("offset").toString(), "0");
            EXPECT_EQ(attributes.value("type").toString(), "string");
            magic[current] << attributes.value("value").toString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Equal sizes, together with each type being declared exactly once below, mean the file
    // declares exactly the table's types.
    EXPECT_EQ(declared.size(), ContentType::all().size());
    for (const ContentType* type : ContentType::all()) {
        EXPECT_EQ(declared[type->mimeType], 1) << type->identifier.toStdString();
        QStringList patterns;
        // Globs are expected in suffix order, one "*." pattern for each suffix.
        for (const QString& suffix : type->suffixes)
            patterns << "*." + suffix;
        EXPECT_EQ(globs[type->mimeType], patterns) << type->identifier.toStdString();
        EXPECT_EQ(parents[type->mimeType], type->parents) << type->identifier.toStdString();
        QStringList signatures;
        for (const QByteArray& signature : type->signatures)
            signatures << QString::fromLatin1(signature);
        EXPECT_EQ(magic[type->mimeType], signatures) << type->identifier.toStdString();
    }
}
