/*
 * Builds one self-contained HTML page for a contact sheet from the sheet content, the options, the
 * export date, an optional app icon and a map from texture id to number. html() drives the work:
 * it writes the head, inlines styleSheet() and script(), draws a header icon through headerIcon(),
 * emits one grid section per content section with a tile() for each sized entry, then adds the
 * footer with claimWithLink() and an empty dialog that the script fills. Text taken from the
 * content goes through escaped() before it reaches markup or attributes. Tiles point at
 * "textures/" plus fileName(), so the images must be saved under exactly those names for the
 * page's links to resolve.
 */
#include "TexelforgeKit/Sheets/ContactSheetHTML.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"
#include "TexelforgeKit/Text/DateText.h"
#include "TexelforgeKit/Text/ListText.h"
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <utility>

namespace texelforgekit {

using radidu::TextureDirectory;

namespace {

// The "ContactSheetHTML" context is where translators find these strings; the "//:" lines above
// the calls in html() are their notes.
QString translated(const char* text) {
    return QCoreApplication::translate("ContactSheetHTML", text);
}

// Yields ` name="value"` with a leading space so calls chain straight after a tag name. The value
// is inserted as given, so callers escape any text that could hold quotes or angle brackets, as
// tile() does with the name.
QString attribute(const char* name, const QString& value) {
    return QStringLiteral(" ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"");
}

// The minimum column width that replaces TILE_WIDTH in the grid's minmax(). Medium and any other
// value fall through to 120px.
QString tileWidth(ContactSheetOptions::TileSize size) {
    switch (size) {
    case ContactSheetOptions::TileSize::small:
        return QStringLiteral("80px");
    case ContactSheetOptions::TileSize::large:
        return QStringLiteral("180px");
    case ContactSheetOptions::TileSize::medium:
        break;
    }
    return QStringLiteral("120px");
}

// Shared by the dark media query and the explicit data-theme=dark rule, so both dark paths set
// identical variables.
const char* const darkColours = "color-scheme:dark;--bg:#1c1c1c;--fg:#f2f2f2;--fg2:#a1a1a1;--tile:#2a2a2a;"
                                "--line:#3a3a3a;--link:#c79bf0;--chk1:#575757;--chk2:#424242";

// Selector and declarations, in the order the sheet lists them.
const std::pair<const char*, QString>* rules(std::size_t& count) {
    // Built once on the first call. With the system in dark mode and no data-theme attribute, the
    // media rule applies the dark colours; data-theme=dark forces them; data-theme=light is
    // excluded by the :not() and keeps the :root light colours. The @media entries carry whole
    // nested rules as their "declarations", so the plain selector{body} join in styleSheet still
    // yields valid CSS. ".grid" holds the TILE_WIDTH placeholder.
    static const std::pair<const char*, QString> list[] = {
        {":root",
         "color-scheme:light dark;--bg:#fff;--fg:#1d1d1f;--fg2:#6e6e73;--tile:#f2f2f2;--line:#d9d9de;"
         "--link:#7d3da8;--chk1:#ebebeb;--chk2:#cccccc"},
        {"@media (prefers-color-scheme:dark)",
         QStringLiteral(":root:not([data-theme=light]){") + QLatin1String(darkColours) + QStringLiteral("}")},
        {":root[data-theme=dark]", darkColours},
        {":root[data-theme=light]", "color-scheme:light"},
        {"*", "box-sizing:border-box"},
        {"body",
         "margin:0;background:var(--bg);color:var(--fg);font:14px/1.4 -apple-system,BlinkMacSystemFont,"
         "\"Segoe UI\",system-ui,sans-serif"},
        {"main", "max-width:1400px;margin:0 auto;padding:28px 24px"},
        {"header", "display:flex;gap:16px;align-items:center;padding-bottom:16px;border-bottom:1px solid "
                   "var(--line)"},
        {".icon", "width:56px;height:56px;border-radius:12px;flex:none"},
        {"h1", "font-size:22px;margin:0"},
        {".sub,.cnt", "color:var(--fg2)"},
        {".cnt", "font-size:13px"},
        {".theme",
         "margin-left:auto;display:flex;border:1px solid var(--line);border-radius:8px;overflow:hidden;"
         "flex:none"},
        {".theme button", "font:inherit;font-size:12px;padding:5px 10px;border:0;background:transparent;"
                          "color:var(--fg2);cursor:pointer"},
        {".theme button[aria-pressed=true]", "background:var(--tile);color:var(--fg);font-weight:600"},
        {".theme button:focus-visible", "outline:2px solid var(--link);outline-offset:-2px"},
        {"h2", "font-size:14px;color:var(--fg2);margin:22px 0 10px"},
        {"h2 span", "font-weight:400"},
        {".grid", "display:grid;grid-template-columns:repeat(auto-fill,minmax(TILE_WIDTH,1fr));gap:14px"},
        {".tile",
         "all:unset;cursor:zoom-in;display:flex;flex-direction:column;align-items:center;min-width:0"},
        {".tile:focus-visible .im", "outline:2px solid var(--link);outline-offset:2px"},
        {".im", "width:100%;aspect-ratio:1;background:var(--tile);border-radius:6px;display:flex;"
                "align-items:center;justify-content:center"},
        {".im img", "image-rendering:pixelated;display:block"},
        {".im img.wide", "width:88%;height:auto"},
        {".im img.tall", "height:88%;width:auto"},
        {".see", "background:repeating-conic-gradient(var(--chk2) 0 25%,var(--chk1) 0 50%) 0 0/16px 16px"},
        {".n", "font:12px ui-monospace,SFMono-Regular,Menlo,Consolas,monospace;margin-top:5px;max-width:100%;"
               "overflow:hidden;text-overflow:ellipsis;white-space:nowrap"},
        {".d", "font-size:11px;color:var(--fg2)"},
        {"footer", "margin-top:32px;padding-top:12px;border-top:1px solid var(--line);color:var(--fg2);"
                   "font-size:12px;display:flex;justify-content:space-between;gap:12px;flex-wrap:wrap"},
        {"footer a", "color:var(--link);text-decoration:none"},
        {"footer a:hover", "text-decoration:underline"},
        {"dialog", "border:0;padding:0;background:transparent;max-width:none;max-height:none;width:100vw;"
                   "height:100vh"},
        {"dialog::backdrop", "background:rgba(0,0,0,.75)"},
        {".over", "width:100%;height:100%;display:flex;flex-direction:column;align-items:center;"
                  "justify-content:center;gap:12px;color:#fff"},
        {".over img", "max-width:min(86vw,1024px);max-height:76vh;width:auto;height:76vh;object-fit:contain;"
                      "image-rendering:pixelated;box-shadow:0 10px 40px rgba(0,0,0,.6)"},
        {".over .meta b", "font-family:ui-monospace,SFMono-Regular,Menlo,Consolas,monospace"},
        {".over a", "color:#d9b8f5"},
        {".over .close", "position:absolute;top:16px;right:22px;font:inherit;font-size:28px;line-height:1;"
                         "border:0;background:transparent;color:#fff;cursor:pointer"},
        {"@media (max-width:520px)", "header{flex-wrap:wrap}.theme{margin-left:0}.grid{gap:10px}"},
    };
    // Reports the exact array length, so styleSheet iterates every rule and no more.
    count = std::size(list);
    return list;
}

} // namespace

// Only stores the arguments; nothing is rendered until html() or headerIcon() runs.
ContactSheetHTML::ContactSheetHTML(SheetContent content, ContactSheetOptions options, QDateTime date,
                                   std::optional<QByteArray> appIcon,
                                   std::unordered_map<radidu::UUID, std::int64_t> numbers)
    : content_(std::move(content)), options_(options), date_(std::move(date)), appIcon_(std::move(appIcon)),
      numbers_(std::move(numbers)) {}

// The ampersand must be replaced first: "a<b" becomes "a&lt;b", whereas replacing it after "<"
// would turn that into "a&amp;lt;b".
QString ContactSheetHTML::escaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString ContactSheetHTML::fileName(const TextureDirectory::Entry& entry) const {
    // An id missing from numbers_ gets number 0.
    const auto found = numbers_.find(entry.id());
    const std::int64_t number = found == numbers_.end() ? 0 : found->second;
    // Field width 4 with '0' fill: 7 gives "0007", while 12345 stays "12345" because the width is
    // only a minimum.
    QString name = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
    // Only ASCII is kept, so the UTF-8 bytes can be filtered one by one.
    QString kept;
    // Example: name "Blue Stone!" with number 7 keeps "BlueStone" and gives "0007-BlueStone.png";
    // a name made only of non-ASCII letters keeps nothing and gives "0007.png".
    for (const char c : entry.name()) {
        const bool keeps = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (keeps) kept += QLatin1Char(c);
    }
    // The hyphen is added only when something was kept, so no name ends in "-.png".
    if (!kept.isEmpty()) name += QLatin1Char('-') + kept;
    return name + QStringLiteral(".png");
}

std::optional<QByteArray> ContactSheetHTML::headerIcon() const {
    if (content_.iconTextures().empty()) return std::nullopt;
    // 112 pixels is twice the 56px that the ".icon" rule displays, giving two image pixels per CSS
    // pixel.
    QImage image(112, 112, QImage::Format_RGBA8888_Premultiplied);
    // A null image means allocation failed; the header is then written without an icon.
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(ImageBridge::colorSpace());
    // Cleared first so areas the thumbnail leaves undrawn stay transparent in the PNG.
    image.fill(Qt::transparent);
    // Uses the clamped gamma, so a stored gamma outside the range cannot reach the renderer.
    const TextureRendering rendering(content_.profilePointer(), options_.effectiveGamma(), std::nullopt,
                                     content_.fileName());
    QPainter painter(&image);
    ThumbnailRenderer(rendering).draw(content_.iconTextures(), painter);
    // Painting must be ended before the image is encoded, or the PNG could miss part of the
    // drawing.
    painter.end();
    return ImageBridge::pngData(image);
}

// Rules are joined with no whitespace, then the placeholder is substituted.
QString ContactSheetHTML::styleSheet(ContactSheetOptions::TileSize tileSize, bool tileBackgrounds) {
    std::size_t count = 0;
    const auto* list = rules(count);
    QString sheet;
    for (std::size_t i = 0; i < count; ++i)
        sheet += QLatin1String(list[i].first) + QLatin1Char('{') + list[i].second + QLatin1Char('}');
    sheet.replace(QStringLiteral("TILE_WIDTH"), tileWidth(tileSize));
    // Appended after every rule, so it overrides the earlier ".im" background at equal
    // specificity. The checkerboard is on "img.see", not on ".im", so transparent textures keep it
    // even when tile backgrounds are off.
    if (!tileBackgrounds) sheet += QStringLiteral("\n.im{background:none}");
    return sheet;
}

// The theme is stored in localStorage under "texelforge-theme", and both reads and writes sit in
// try/catch because browsers can throw when storage is blocked. A stored value other than auto,
// light or dark falls back to auto. Each tile's data attributes, already decoded from their
// entities by the browser, are copied into the dialog. A click closes the dialog only when it
// lands on the dialog itself (the backdrop), the ".over" wrapper or the close button, so clicks on
// the image or its caption keep it open.
QString ContactSheetHTML::script() {
    // Names reach the large view as text and attributes only, never as markup.
    return QStringLiteral(
        "// Appearance: Auto follows the system; a choice is remembered in this browser.\n"
        "const root=document.documentElement,themeButtons=document.querySelectorAll('.theme button');\n"
        "function applyTheme(theme){if(theme==='auto')root.removeAttribute('data-theme');"
        "else root.setAttribute('data-theme',theme);"
        "themeButtons.forEach(b=>b.setAttribute('aria-pressed',b.dataset.theme===theme?'true':'false'));}\n"
        "let savedTheme='auto';try{savedTheme=localStorage.getItem('texelforge-theme')||'auto';}catch(e){}\n"
        "if(!['auto','light','dark'].includes(savedTheme))savedTheme='auto';\n"
        "applyTheme(savedTheme);\n"
        "themeButtons.forEach(b=>b.addEventListener('click',()=>{applyTheme(b.dataset.theme);"
        "try{localStorage.setItem('texelforge-theme',b.dataset.theme);}catch(e){}}));\n"
        "// A click on a tile shows the texture large; Esc, the \u00D7 or a click beside it closes it.\n"
        "const large=document.getElementById('large'),largeImage=large.querySelector('img'),"
        "largeLink=large.querySelector('a');\n"
        "document.querySelectorAll('.tile').forEach(t=>t.addEventListener('click',()=>{"
        "largeImage.src=t.dataset.src;largeImage.alt=t.dataset.name;"
        "large.querySelector('.meta b').textContent=t.dataset.name;"
        "large.querySelector('.meta span').textContent=t.dataset.size;"
        "largeLink.href=t.dataset.src;largeLink.download=t.dataset.name+'.png';large.showModal();}));\n"
        "large.addEventListener('click',e=>{const target=e.target;"
        "if(target===large||target.classList.contains('over')||target.classList.contains('close'))"
        "large.close();});");
}

QString ContactSheetHTML::tile(const TextureDirectory::Entry& entry, bool seeThrough) const {
    // Precondition: the entry has a texture size; html() only calls this when it does.
    const radidu::TextureSize size = *entry.facts.textureSize;
    const QString w = QString::number(size.width);
    const QString h = QString::number(size.height);
    const QString sizeText = w + QStringLiteral(" \u00D7 ") + h;
    const QString name = escaped(QString::fromStdString(entry.name()));
    const QString path = escaped(QStringLiteral("textures/") + fileName(entry));
    // Square textures count as wide. Example: 64 × 128 gets "tall", so its height is 88% of the
    // tile; 128 × 64 and 64 × 64 get "wide", so their width is.
    QString imageClass = size.width < size.height ? QStringLiteral("tall") : QStringLiteral("wide");
    if (seeThrough) imageClass += QStringLiteral(" see");
    // The data-name, data-size and data-src attributes are what script() reads on a click. The
    // width, height and aspect-ratio attributes give the lazily loaded image its shape before the
    // file arrives.
    return QStringLiteral("<button") + attribute("type", "button") + attribute("class", "tile") +
           attribute("data-name", name) + attribute("data-size", sizeText) + attribute("data-src", path) +
           QStringLiteral("><span class=\"im\"><img") + attribute("class", imageClass) +
           attribute("src", path) + attribute("alt", name) + attribute("width", w) + attribute("height", h) +
           attribute("style", QStringLiteral("aspect-ratio:") + w + QLatin1Char('/') + h) +
           attribute("loading", "lazy") + QStringLiteral("></span><span class=\"n\">") + name +
           QStringLiteral("</span><span class=\"d\">") + sizeText + QStringLiteral("</span></button>");
}

QString ContactSheetHTML::claimWithLink() const {
    // The host is escaped here so that it matches the same text inside the escaped claim.
    const QString host = escaped(SheetPageRenderer::websiteHost());
    const QString link = QStringLiteral("<a href=\"") +
                         SheetPageRenderer::website().toString(QUrl::FullyEncoded) + QStringLiteral("\">") +
                         host + QStringLiteral("</a>");
    QString claim = escaped(SheetPageRenderer::claim());
    // Every occurrence of the host in the claim becomes the link. The emptiness check matters
    // because replacing an empty string would insert the link between every pair of characters.
    if (!host.isEmpty()) claim.replace(host, link);
    return claim;
}

QString ContactSheetHTML::html() const {
    const QString fileName_ = QString::fromStdString(content_.fileName());
    // An empty locale id falls back to "en", so the lang attribute is never empty.
    QString language = ListText::localeID();
    if (language.isEmpty()) language = QStringLiteral("en");

    QString page;
    page += QStringLiteral("<!doctype html>\n");
    page += QStringLiteral("<html") + attribute("lang", escaped(language)) + QStringLiteral(">\n<head>\n");
    page += QStringLiteral("<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"generator\" content=\"Texelforge\">\n");
    page += QStringLiteral("<title>") + escaped(SheetPageRenderer::runningHeader(fileName_)) +
            QStringLiteral("</title>\n");
    // The app icon becomes the favicon as a base64 data URI, so the page needs no separate icon
    // file.
    if (appIcon_)
        page += QStringLiteral("<link rel=\"icon\" type=\"image/png\" href=\"data:image/png;base64,") +
                QString::fromLatin1(appIcon_->toBase64()) + QStringLiteral("\">");
    page += QStringLiteral("\n<style>\n") + styleSheet(options_.tileSize, options_.tileBackgrounds) +
            QStringLiteral("\n</style>\n</head>\n<body>\n<main>\n<header>");
    // The header image appears only when headerIcon() produced PNG data.
    if (const auto icon = headerIcon())
        page += QStringLiteral("<img class=\"icon\" src=\"data:image/png;base64,") +
                QString::fromLatin1(icon->toBase64()) + QStringLiteral("\" alt=\"\">\n");
    page += QStringLiteral("<div class=\"facts\"><h1>") + escaped(fileName_) +
            QStringLiteral("</h1><div class=\"sub\">") + escaped(content_.subtitle()) +
            QStringLiteral("</div><div class=\"cnt\">") + escaped(content_.categoryCounts()) +
            QStringLiteral("</div></div>\n");
    //: Contact sheet web page: label of the light/dark switch
    const QString appearance = translated("Appearance");
    //: Contact sheet web page: follow the system's appearance
    const QString automatic = translated("Auto");
    //: Contact sheet web page: light appearance
    const QString light = translated("Light");
    //: Contact sheet web page: dark appearance
    const QString dark = translated("Dark");
    page += QStringLiteral("<div") + attribute("class", "theme") + attribute("role", "group") +
            attribute("aria-label", escaped(appearance)) + QStringLiteral(">");
    // These data-theme values must match the three that script() accepts and that the CSS
    // selectors test.
    const std::pair<const char*, QString> themes[] = {{"auto", automatic}, {"light", light}, {"dark", dark}};
    for (const auto& [theme, label] : themes)
        page += QStringLiteral("<button") + attribute("type", "button") + attribute("data-theme", theme) +
                QStringLiteral(">") + escaped(label) + QStringLiteral("</button>");
    page += QStringLiteral("</div>\n</header>\n");

    // The default locale groups digits in section counts; in an English locale 1234 is written
    // "1,234".
    const QLocale locale;
    for (const auto& section : content_.sections()) {
        // The heading counts every entry, including entries without a size that get no tile below.
        page += QStringLiteral("<section><h2>") + escaped(section.category.title()) +
                QStringLiteral(" <span>") + locale.toString(static_cast<qlonglong>(section.entries.size())) +
                QStringLiteral("</span></h2><div class=\"grid\">\n");
        // Tiles in the transparent category get the "see" class and so the checkerboard behind the
        // image.
        const bool seeThrough = section.category == TextureCategory::transparent;
        for (const auto& entry : section.entries)
            if (entry.facts.textureSize) page += tile(entry, seeThrough) + QStringLiteral("\n");
        page += QStringLiteral("</div></section>\n");
    }

    //: Contact sheet web page footer: file name and export date
    const QString footer = translated("%1 \u00B7 %2").arg(fileName_, DateText::longDate(date_));
    // The footer text is escaped after the file name and date are filled in, so the name is
    // escaped too. claimWithLink() is already escaped and carries markup, so it is added as is.
    page += QStringLiteral("<footer><span>") + escaped(footer) + QStringLiteral("</span><span>") +
            claimWithLink() + QStringLiteral("</span></footer>\n</main>\n");

    //: Contact sheet web page: closes the large view of a texture
    const QString close = translated("Close");
    //: Contact sheet web page: link to a texture's image file
    const QString download = translated("Download PNG");
    // The id "large" and the empty img, b, span and a elements are what script() looks up and
    // fills on each tile click.
    page += QStringLiteral("<dialog id=\"large\"><div class=\"over\"><button") + attribute("type", "button") +
            attribute("class", "close") + attribute("aria-label", escaped(close)) +
            QStringLiteral(
                ">\u00D7</button><img alt=\"\"><div class=\"meta\"><b></b> \u00B7 <span></span> \u00B7 "
                "<a download target=\"_blank\" rel=\"noopener\">") +
            escaped(download) + QStringLiteral("</a></div></div></dialog>\n");
    // The script comes last in the body, so the dialog and the tiles already exist when it queries
    // them.
    page += QStringLiteral("<script>\n") + script() + QStringLiteral("\n</script>\n</body>\n</html>\n");
    return page;
}

} // namespace texelforgekit
