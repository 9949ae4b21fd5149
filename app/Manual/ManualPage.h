#pragma once
// The pages of the manual window: the manual itself, the release notes and the licences. Each is the file
// "<raw value>.html" in the manual's folder, which ships with the program: "../share/texelforge/Manual" from
// the program's folder once installed, else "Manual" beside the program (the build tree). Throws nothing.

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace texelforge {

class ManualPage {
public:
    enum Value { manual, releaseNotes, licenses };

    constexpr ManualPage(Value value = manual) : value_(value) {}
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(ManualPage, ManualPage) = default;

    static constexpr std::array<Value, 3> all{manual, releaseNotes, licenses};

    // "index", "release-notes", "licenses".
    QString rawValue() const;
    // The page for a raw value, matched exactly; none for any other text.
    static std::optional<ManualPage> fromRawValue(const QString& rawValue);
    // The window's title while the page is shown (also the Help menu's item for the last two).
    QString title() const;

    // The page's file in `folder`; none when there is no such file.
    std::optional<QUrl> url(const QString& folder) const;
    // The same in the program's manual folder; none when the folder or the file is missing.
    std::optional<QUrl> url() const;

    // The manual's folder for a program in `programFolder`: its resource folder first, then beside it.
    // None when neither exists.
    static std::optional<QString> findFolder(const QString& programFolder);
    // The running program's.
    static std::optional<QString> folder();

private:
    Value value_;
};

} // namespace texelforge
