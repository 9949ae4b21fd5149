/*
 * Tests the manual. ManualPage maps page values to raw names, titles and file URLs, and finds the
 * manual folder. ManualBrowser shows pages in a ManualPageView, keeps history, filters anchors and
 * links, and hands web links to a link opener; ManualWindow adds the title, back and forward
 * actions and a find bar. The fixture tests use a temporary folder with files beside it and a
 * symlink out of it, to check that nothing outside the folder is read or shown. The last group
 * loads the pages installed beside the test program and checks their links, apostrophes, contrast
 * in several palettes and some of their content.
 */
#include "TestSupport.h"
#include "UserInput.h"

#include "Manual/ManualBrowser.h"
#include "Manual/ManualFindBar.h"
#include "Manual/ManualPage.h"
#include "Manual/ManualPageView.h"
#include "Manual/ManualWindow.h"
#include "Style/Theme.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// Qt calls take QString paths, so this converts through the path's narrow string.
QString qPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Enough lines that an anchor at the end lies below the window.
std::string filler() {
    std::string text;
    for (int line = 0; line < 200; ++line)
        text += "<p>Line " + std::to_string(line) + " of the page.</p>\n";
    return text;
}

// A manual folder of the test's own, with a page and a picture beside it (outside), and a link inside the
// folder that leads out.
struct ManualFixture : ::testing::Test {
    // The whole temporary tree; the manual is its Manual subfolder, so outside.html and
    // outside.png lie one level above the manual.
    test::TempFolder temp;
    fs::path folder = temp / "Manual";

    void SetUp() override {
        fs::create_directory(folder);
        // The stylesheet colours headings with var(--accent), which the view fills in from the
        // palette's link colour.
        test::writeFile(folder / "manual.css", std::string("h1 { color: var(--accent); }\n"));
        test::writeFile(
            folder / "index.html",
            "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"manual.css\"></head><body>"
            "<h1 id=\"top\">Fixture manual</h1>\n" +
                filler() + "<h2 id=\"intro-2\">The end</h2><p>Last words.</p></body></html>");
        test::writeFile(folder / "release-notes.html",
                        std::string("<html><body><h1>Notes</h1></body></html>"));
        // licenses.html has the filler and then an anchor "qt" for the link tests;
        // release-notes.html is short.
        test::writeFile(folder / "licenses.html",
                        "<html><body><h1>Licences</h1>" + filler() + "<h2 id=\"qt\">Qt</h2></body></html>");
        // Files outside the folder carry the marker text SECRET, which the tests check never
        // reaches the view.
        test::writeFile(temp / "outside.html",
                        std::string("<html><body><p>SECRET OUTSIDE</p></body></html>"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(qPath(temp / "outside.png"));
        // A symlink inside the folder pointing at ../outside.html, so a name inside the folder
        // still resolves outside it.
        fs::create_symlink("../outside.html", folder / "escape.html");
    }

    QUrl fileURL(const fs::path& path) const { return QUrl::fromLocalFile(qPath(path)); }
};

struct ManualBrowserTest : ManualFixture {
    std::unique_ptr<ManualBrowser> browser;
    std::unique_ptr<ManualWindow> window;
    std::vector<QUrl> opened;

    void SetUp() override {
        ManualFixture::SetUp();
        // A browser over the fixture folder whose link opener records URLs instead of handing them
        // to the desktop.
        browser = std::make_unique<ManualBrowser>(qPath(folder));
        browser->setLinkOpener([this](const QUrl& url) { opened.push_back(url); });
    }
    void TearDown() override {
        // The window is reset first, since it was built over the browser.
        window.reset();
        browser.reset();
    }

    ManualPageView& view() { return browser->view(); }

    ManualWindow& shownWindow() {
        // The window is made once and shown again on later calls, so a test can close it and
        // reopen it with the same browser.
        if (!window) window = std::make_unique<ManualWindow>(*browser);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    // Text added to the page on screen: still there after show() means nothing was loaded again.
    void markPage() { QTextCursor(view().document()).insertText(QStringLiteral("MARK ")); }
    bool isMarked() { return view().toPlainText().startsWith(QStringLiteral("MARK ")); }
    // The scroll bar value, used to tell whether a call moved the page.
    int scrolled() { return view().verticalScrollBar()->value(); }
};

} // namespace

// Checks rawValue, fromRawValue and title for each page. fromRawValue matches exactly, so a
// different case, a file name, empty text or an unknown name gives nullopt.
TEST(ManualPageTests, PagesByRawValueWithTheirTitlesAndFiles) {
    struct Case {
        ManualPage page;
        const char* rawValue;
        const char* title;
    };
    for (const Case c : {Case{ManualPage::manual, "index", "Texelforge Manual"},
                         Case{ManualPage::releaseNotes, "release-notes", "Release Notes"},
                         Case{ManualPage::licenses, "licenses", "Licenses & Acknowledgements"}}) {
        EXPECT_EQ(c.page.rawValue(), QString::fromLatin1(c.rawValue));
        EXPECT_EQ(ManualPage::fromRawValue(QString::fromLatin1(c.rawValue)), c.page);
        EXPECT_EQ(c.page.title(), QString::fromUtf8(c.title));
    }
    for (const char* other : {"Index", "index.html", "", "manual"})
        EXPECT_EQ(ManualPage::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;

    test::TempFolder temp;
    // url returns nullopt until the page's file exists in the given folder, and a local file URL
    // to it after that.
    EXPECT_EQ(ManualPage(ManualPage::manual).url(qPath(temp.path())), std::nullopt);
    test::writeFile(temp / "index.html", std::string("<p>x</p>"));
    EXPECT_EQ(ManualPage(ManualPage::manual).url(qPath(temp.path())),
              QUrl::fromLocalFile(qPath(temp / "index.html")));
}

// findFolder prefers share/texelforge/Manual under the program folder's parent over a Manual
// folder beside the program, and returns nullopt when neither exists.
TEST(ManualPageTests, TheFolderIsTheInstalledOneFirstThenTheOneBesideTheProgram) {
    test::TempFolder root;
    const fs::path program = root / "bin";
    fs::create_directories(program);
    EXPECT_EQ(ManualPage::findFolder(qPath(program)), std::nullopt);
    fs::create_directories(program / "Manual");
    EXPECT_EQ(ManualPage::findFolder(qPath(program)), qPath(program / "Manual"));
    fs::create_directories(root / "share" / "texelforge" / "Manual");
    EXPECT_EQ(ManualPage::findFolder(qPath(program)), qPath(root / "share" / "texelforge" / "Manual"));
}

// isAllowedAnchor accepts letters, including non-ASCII ones, digits and hyphens; a space, quote,
// hash sign or bracket rejects the whole anchor.
TEST_F(ManualBrowserTest, AnAnchorOfLettersDigitsAndHyphensIsKeptAndAnyOtherIsDropped) {
    struct Case {
        const char* anchor;
        bool kept;
    };
    for (const Case c :
         {Case{"intro-2", true}, Case{"Überblick", true}, Case{"intro 2", false}, Case{"intro'2", false},
          Case{"intro\"2", false}, Case{"intro#2", false}, Case{"a');alert(1", false}}) {
        SCOPED_TRACE(c.anchor);
        EXPECT_EQ(ManualBrowser::isAllowedAnchor(QString::fromUtf8(c.anchor)), c.kept);
        // Another page on screen: the licences load, with the anchor or from the top.
        browser->show(ManualPage::releaseNotes);
        browser->show(ManualPage::licenses, QString::fromUtf8(c.anchor));
        // A rejected anchor still shows the page, from the top, with an empty fragment in the
        // source URL.
        EXPECT_EQ(browser->page(), ManualPage::licenses);
        EXPECT_EQ(view().source().fragment(), c.kept ? QString::fromUtf8(c.anchor) : QString());
    }
}

// Showing the page already on screen must not reload it, which would drop the MARK text, nor reset
// its scroll position, nor add history.
TEST_F(ManualBrowserTest, ThePageOnScreenOnlyScrollsToAnAnchorAndIsNotLoadedAgain) {
    shownWindow();
    browser->show(ManualPage::manual);
    ASSERT_EQ(view().source(), fileURL(folder / "index.html"));
    markPage();
    view().verticalScrollBar()->setValue(100);
    browser->show(ManualPage::manual);
    EXPECT_TRUE(isMarked());
    EXPECT_EQ(scrolled(), 100);

    // A rejected anchor leaves the page where it was; an accepted one scrolls down to intro-2,
    // below the filler.
    browser->show(ManualPage::manual, QStringLiteral("intro 2"));
    EXPECT_EQ(scrolled(), 100);
    browser->show(ManualPage::manual, QStringLiteral("intro-2"));
    EXPECT_GT(scrolled(), 100);
    EXPECT_TRUE(isMarked());
    EXPECT_FALSE(browser->canGoBack());
}

// With release-notes.html removed, showing that page leaves the view empty when nothing was shown
// before, and keeps the current page and source when something was.
TEST_F(ManualBrowserTest, APageWithoutItsFileShowsNothingAndChangesNothing) {
    fs::remove(folder / "release-notes.html");
    browser->show(ManualPage::releaseNotes);
    EXPECT_TRUE(view().source().isEmpty());
    browser->show(ManualPage::manual);
    browser->show(ManualPage::releaseNotes);
    EXPECT_EQ(browser->page(), ManualPage::manual);
    EXPECT_EQ(view().source(), fileURL(folder / "index.html"));

    // A browser without a folder shows nothing, whether asked for a page or through showSomething.
    ManualBrowser withoutFolder(std::nullopt);
    withoutFolder.show(ManualPage::manual);
    withoutFolder.showSomething();
    EXPECT_TRUE(withoutFolder.view().source().isEmpty());
}

// Each link is clicked from the manual page. Relative links to files in the folder switch pages.
// Links that leave the folder, by ../, a symlink, an absolute path or a file URL, keep the manual
// shown. http, https and mailto links go to the link opener, and any other scheme is ignored.
TEST_F(ManualBrowserTest, ClickedLinksStayInTheFolderAndWebAddressesGoToTheDesktop) {
    struct Case {
        QString link;
        ManualPage shown;
        bool opened;
    };
    const std::vector<Case> cases{
        {QStringLiteral("release-notes.html"), ManualPage::releaseNotes, false},
        {QStringLiteral("licenses.html#qt"), ManualPage::licenses, false},
        {QStringLiteral("../outside.html"), ManualPage::manual, false},
        {QStringLiteral("escape.html"), ManualPage::manual, false},
        {fileURL(temp / "outside.html").toString(), ManualPage::manual, false},
        {QStringLiteral("/etc/hostname"), ManualPage::manual, false},
        {QStringLiteral("https://example.org/wad"), ManualPage::manual, true},
        {QStringLiteral("http://example.org/"), ManualPage::manual, true},
        {QStringLiteral("mailto:someone@example.org"), ManualPage::manual, true},
        {QStringLiteral("texelforge://open"), ManualPage::manual, false},
        {QStringLiteral("javascript:alert(1)"), ManualPage::manual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        browser->show(ManualPage::manual);
        opened.clear();
        emit view().anchorClicked(QUrl(c.link));
        EXPECT_EQ(browser->page(), c.shown);
        // Whatever the link did, the marker text from outside.html must not appear.
        EXPECT_FALSE(view().toPlainText().contains(QStringLiteral("SECRET")));
        EXPECT_EQ(opened, c.opened ? std::vector{QUrl(c.link)} : std::vector<QUrl>{});
        if (c.shown == ManualPage::manual) {
            EXPECT_EQ(view().source(), fileURL(folder / "index.html"));
        }
    }
}

// loadResource returns an empty value for every URL outside the folder, including through the
// symlink, and for a missing file.
TEST_F(ManualBrowserTest, NothingOutsideTheFolderIsRead) {
    browser->show(ManualPage::manual);
    for (const QUrl& url : {QUrl(QStringLiteral("../outside.html")), fileURL(temp / "outside.html"),
                            QUrl(QStringLiteral("escape.html")), fileURL(folder / ".." / "outside.html"),
                            QUrl(QStringLiteral("missing.html"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        const QVariant loaded = view().loadResource(QTextDocument::HtmlResource, url);
        EXPECT_FALSE(loaded.toString().contains(QStringLiteral("SECRET")));
        EXPECT_TRUE(loaded.toByteArray().isEmpty());
    }
    // Through the document, which would read a file itself when the view gave it nothing at all.
    for (const QUrl& url : {QUrl(QStringLiteral("../outside.png")), fileURL(temp / "outside.png")}) {
        // Each image URL outside the folder gives a null image and no bytes, even though the
        // document would fall back to reading the file itself.
        const QVariant image = view().document()->resource(QTextDocument::ImageResource, url);
        EXPECT_TRUE(image.value<QImage>().isNull());
        EXPECT_TRUE(image.toByteArray().isEmpty());
    }
    // The folder's own files load.
    EXPECT_TRUE(view()
                    .loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("licenses.html")))
                    .toString()
                    .contains(QStringLiteral("Licences")));
}

// Showing a new page enables back and clears forward, and going back enables forward. The actions'
// enabled state follows these flags, and they are bound to Ctrl+[ and Ctrl+].
TEST_F(ManualBrowserTest, TheBackAndForwardFlagsFollowTheHistory) {
    ManualWindow& shown = shownWindow();
    EXPECT_EQ(browser->page(), ManualPage::manual);
    EXPECT_FALSE(browser->canGoBack());
    EXPECT_FALSE(shown.backAction().isEnabled());
    browser->show(ManualPage::releaseNotes);
    EXPECT_TRUE(browser->canGoBack());
    EXPECT_FALSE(browser->canGoForward());
    EXPECT_TRUE(shown.backAction().isEnabled());

    shown.backAction().trigger();
    EXPECT_EQ(browser->page(), ManualPage::manual);
    EXPECT_FALSE(browser->canGoBack());
    EXPECT_TRUE(browser->canGoForward());
    EXPECT_TRUE(shown.forwardAction().isEnabled());
    shown.forwardAction().trigger();
    EXPECT_EQ(browser->page(), ManualPage::releaseNotes);
    EXPECT_FALSE(shown.forwardAction().isEnabled());
    EXPECT_EQ(shown.backAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(shown.forwardAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
}

TEST_F(ManualBrowserTest, TheWindowIsTitledWithItsPageAndKeepsItsPlaceWhenClosed) {
    ManualWindow& shown = shownWindow();
    // First shown with nothing loaded: the manual's first page.
    EXPECT_EQ(view().source(), fileURL(folder / "index.html"));
    // The window opens at defaultSize, and its content's minimum is minimumContentSize.
    EXPECT_EQ(shown.size(), ManualWindow::defaultSize);
    EXPECT_EQ(shown.centralWidget()->minimumSize(), ManualWindow::minimumContentSize);
    // The title follows whichever page is shown.
    for (const auto value : ManualPage::all) {
        browser->show(value);
        EXPECT_EQ(shown.windowTitle(), ManualPage(value).title());
    }
    // Closing only hides the window and keeps the browser, so showing it again returns to the last
    // page, licences, with its history.
    shown.close();
    EXPECT_FALSE(shown.isVisible());
    shownWindow();
    EXPECT_EQ(browser->page(), ManualPage::licenses);
    EXPECT_TRUE(browser->canGoBack());
}

// Ctrl+F opens the find bar only with Control alone; adding Shift, Alt or Meta, or pressing F with
// no modifier, leaves it shut. The bar is closed before each key, so every case starts from a
// closed bar.
TEST_F(ManualBrowserTest, CtrlFAloneOpensTheFindBar) {
    ManualWindow& shown = shownWindow();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    for (const Case c : {Case{Qt::ControlModifier | Qt::ShiftModifier, false},
                         Case{Qt::ControlModifier | Qt::AltModifier, false},
                         Case{Qt::ControlModifier | Qt::MetaModifier, false}, Case{Qt::NoModifier, false},
                         Case{Qt::ControlModifier, true}}) {
        SCOPED_TRACE(int(c.modifiers));
        shown.findBar().close();
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_F, c.modifiers);
        EXPECT_EQ(shown.findBar().isVisible(), c.opens);
    }
    // The last case opened the bar, which focuses its field.
    EXPECT_TRUE(shown.findBar().field().hasFocus());

    // Typing finds, Return finds the next one and wraps round the page.
    QTest::keyClicks(&shown.findBar().field(), QStringLiteral("Line 1"));
    // Typing selects the first match. Return moves to a later one, and with a search that is not
    // in the page, findNext returns false.
    EXPECT_EQ(view().textCursor().selectedText(), QStringLiteral("Line 1"));
    const int first = view().textCursor().selectionStart();
    QTest::keyClick(&shown.findBar().field(), Qt::Key_Return);
    EXPECT_GT(view().textCursor().selectionStart(), first);
    shown.findBar().field().setText(QStringLiteral("nowhere in the page"));
    EXPECT_FALSE(shown.findBar().findNext());
    // Escape closes the bar.
    QTest::keyClick(&shown.findBar().field(), Qt::Key_Escape);
    EXPECT_FALSE(shown.findBar().isVisible());
}

TEST_F(ManualBrowserTest, AMissLeavesThePageWhereItWasAndAMatchComesWholeIntoView) {
    // Notes of long paragraphs, each over several lines; one sentence, itself over more than one line,
    // stands twice, high up and far down.
    std::string words;
    // Thirty words make each paragraph wrap over several lines; the sentence held in twice appears
    // at paragraphs 20 and 100 of 120.
    for (int word = 0; word < 30; ++word)
        words += " word" + std::to_string(word);
    const std::string twice = "Twice said" + words + " and done.";
    std::string notes = "<html><body><h1>Notes</h1>";
    for (int paragraph = 0; paragraph < 120; ++paragraph)
        notes += "<p>" + (paragraph == 20 || paragraph == 100 ? twice : "Paragraph" + words) + "</p>\n";
    test::writeFile(folder / "release-notes.html", notes + "</body></html>");
    ManualWindow& shown = shownWindow();
    browser->show(ManualPage::releaseNotes);
    ASSERT_TRUE(test::showActive(shown));

    // Read on a little way, then look for what the page does not hold: the page stays.
    test::click(*view().viewport(), QPoint(40, 40));
    for (int page = 0; page < 3; ++page)
        test::press(Qt::Key_PageDown);
    const int reading = scrolled();
    ASSERT_GT(reading, 0);
    test::press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(shown.findBar().field().hasFocus());
    test::type(QStringLiteral("Zanzibar"));
    // A search for text the page does not hold leaves the scroll where reading had left it.
    EXPECT_EQ(scrolled(), reading);

    // Every line of the match is in sight, and it is the sentence looked for.
    const auto shownWhole = [this] {
        // For each character of the selection, its line rectangle must lie within the viewport; a
        // single line outside it fails the check.
        const QTextCursor match = view().textCursor();
        const QRect visible = view().viewport()->rect();
        for (int position = match.selectionStart(); position < match.selectionEnd(); ++position) {
            QTextCursor at(view().document());
            at.setPosition(position);
            const QRect line = view().cursorRect(at);
            if (line.top() < visible.top() || line.bottom() > visible.bottom()) return false;
        }
        return true;
    };
    // True when the match ends on a lower line than it starts, so the whole-in-view check covers
    // more than one line.
    const auto overLines = [this] {
        const QTextCursor match = view().textCursor();
        QTextCursor start = match, end = match;
        start.setPosition(match.selectionStart());
        end.setPosition(match.selectionEnd());
        return view().cursorRect(end).top() > view().cursorRect(start).top();
    };
    // Ctrl+A in the field selects the old search, so typing replaces it.
    test::press(Qt::Key_A, Qt::ControlModifier);
    test::type(QString::fromStdString(twice));
    const int high = view().textCursor().selectionStart();
    EXPECT_EQ(view().textCursor().selectedText().toStdString(), twice);
    EXPECT_TRUE(overLines());
    EXPECT_TRUE(shownWhole()) << "the one above, typed";
    // Return finds the later copy and Shift+Return goes back to the earlier one; each must land
    // whole in view.
    test::press(Qt::Key_Return);
    EXPECT_GT(view().textCursor().selectionStart(), high);
    EXPECT_TRUE(shownWhole()) << "the one below, found next";
    test::press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view().textCursor().selectionStart(), high);
    EXPECT_TRUE(shownWhole()) << "the one above, found before";
    test::saveScreenshot(shown, QStringLiteral("manual-find"));

    // A match in sight is not moved.
    const int still = scrolled();
    // Backspace shortens the search, but the same match still fits, so neither the selection nor
    // the scroll changes.
    test::press(Qt::Key_Backspace);
    EXPECT_EQ(view().textCursor().selectionStart(), high);
    EXPECT_EQ(scrolled(), still);
}

TEST_F(ManualBrowserTest, TheAccentIsThePalettesLinkColourAndFollowsItsChanges) {
    shownWindow();
    // The heading's colour comes from the stylesheet accent, which is filled from the palette's
    // link colour.
    const auto headingColor = [this] {
        QTextCursor cursor(view().document()->begin());
        // The document's first character belongs to the heading, so its foreground is the accent.
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color();
    };
    QPalette palette = test::lightPalette();
    palette.setColor(QPalette::Link, QColor(0x12, 0x6b, 0x34));
    palette.setColor(QPalette::Highlight, QColor(0xaa, 0xcc, 0xff));
    view().setPalette(palette);
    EXPECT_EQ(headingColor(), QColor(0x12, 0x6b, 0x34));

    // Changing the palette while scrolled applies the new accent without reloading: the scroll
    // stays at 200 and no history entry is added. accentColor reports the colour as uppercase hex.
    view().verticalScrollBar()->setValue(200);
    palette.setColor(QPalette::Link, QColor(0x34, 0x12, 0x9b));
    view().setPalette(palette);
    EXPECT_EQ(view().accentColor(), QStringLiteral("#34129B"));
    EXPECT_EQ(headingColor(), QColor(0x34, 0x12, 0x9b));
    // Where it was, and no new history.
    EXPECT_EQ(scrolled(), 200);
    EXPECT_FALSE(browser->canGoBack());

    // A link colour too faint on the page is made darker, keeping its hue.
    palette.setColor(QPalette::Link, QColor(0x99, 0xcc, 0xff));
    view().setPalette(palette);
    EXPECT_GE(Theme::contrast(headingColor(), palette.color(QPalette::Base)), 4.5);
    EXPECT_GT(headingColor().blue(), headingColor().red());
}

// The shipped pages

namespace {

// A link found on a shipped page: its href and the raw value of the page that holds it.
struct Link {
    QString href;
    QString page;
};

// Every anchor name and every link of a page, as its document holds them.
void collect(const QTextDocument& document, std::set<QString>& names, std::vector<QString>& links) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Walks every fragment of every block; a fragment's format carries any anchor names set on
        // it and, if it is a link, its href.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                names.insert(name);
            if (format.isAnchor() && !format.anchorHref().isEmpty()) links.push_back(format.anchorHref());
        }
    }
}

} // namespace

// Needs the Manual folder beside the test binary. Every shipped page must load with over 500
// characters of text. Every link must be https or mailto, or else relative and leading to a known
// page, and a fragment must name an anchor on that page.
TEST(ManualPagesTests, TheShippedPagesLoadAndTheirLinksLeadToPagesAnchorsAndTheWeb) {
    ASSERT_TRUE(ManualPage::folder()) << "no Manual folder beside the test program";
    ManualBrowser browser;
    std::map<QString, std::set<QString>> anchors;
    std::vector<Link> links;
    for (const auto value : ManualPage::all) {
        const ManualPage page(value);
        SCOPED_TRACE(page.rawValue().toStdString());
        ASSERT_TRUE(page.url());
        browser.show(page);
        EXPECT_EQ(browser.page(), page);
        EXPECT_GT(browser.view().toPlainText().size(), 500);
        std::vector<QString> hrefs;
        collect(*browser.view().document(), anchors[page.rawValue()], hrefs);
        for (const QString& href : hrefs)
            links.push_back({href, page.rawValue()});
    }
    ASSERT_FALSE(links.empty());
    for (const Link& link : links) {
        SCOPED_TRACE((link.page + QStringLiteral(": ") + link.href).toStdString());
        const QUrl url(link.href);
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("mailto")) continue;
        ASSERT_TRUE(url.isRelative());
        // A link with no path points into its own page; otherwise the file's base name, such as
        // licenses for licenses.html, must be a page's raw value.
        const QString target = url.path().isEmpty() ? link.page : QFileInfo(url.path()).completeBaseName();
        ASSERT_TRUE(ManualPage::fromRawValue(target));
        if (url.hasFragment()) {
            EXPECT_TRUE(anchors[target].count(url.fragment()))
                << "no anchor " << url.fragment().toStdString();
        }
    }
}

// Each page must use the typographic apostrophe U+2019 at least once and no straight apostrophe;
// checking line by line reports the offending line.
TEST(ManualPagesTests, ThePagesWriteTheTypographicApostrophe) {
    ManualBrowser browser;
    for (const auto value : ManualPage::all) {
        browser.show(value);
        const QString text = browser.view().toPlainText();
        EXPECT_GT(text.count(QChar(0x2019)), 0) << ManualPage(value).rawValue().toStdString();
        for (const QString& line : text.split(QLatin1Char('\n')))
            EXPECT_FALSE(line.contains(QLatin1Char('\''))) << line.toStdString();
    }
}

// The manual page is checked in each palette. Every non-blank fragment's colour must reach a
// contrast of 4.5 with the base colour, and the page must have more than three heading fragments,
// more than three link fragments and more than ten plain-text fragments.
TEST(ManualPagesTests, HeadingsLinksAndTextReadInLightAndDarkPalettes) {
    const std::pair<const char*, QPalette> palettes[] = {{"light", test::lightPalette()},
                                                         {"Fusion dark", test::fusionDarkPalette()},
                                                         {"darker scheme", test::darkerSchemePalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        ManualBrowser browser;
        browser.view().setPalette(palette);
        browser.show(ManualPage::manual);
        const QColor page = palette.color(QPalette::Base);
        int headings = 0, links = 0, text = 0;
        for (QTextBlock block = browser.view().document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                // Fragments of only whitespace are skipped, since they draw no visible text.
                if (fragment.fragment().text().trimmed().isEmpty()) continue;
                // Text without a colour of its own is drawn in the palette's.
                const QColor drawn = format.hasProperty(QTextFormat::ForegroundBrush)
                                         ? format.foreground().color()
                                         : palette.color(QPalette::Text);
                EXPECT_GE(Theme::contrast(drawn, page), 4.5) << fragment.fragment().text().toStdString();
                // A fragment in a heading block counts as a heading even when it is a link.
                if (block.blockFormat().headingLevel() > 0)
                    ++headings;
                else if (format.isAnchor())
                    ++links;
                else
                    ++text;
            }
        }
        EXPECT_GT(headings, 3);
        EXPECT_GT(links, 3);
        EXPECT_GT(text, 10);
    }
}

TEST(ManualPagesTests, TheManualSaysNoneOfWhatTheProgramDoesNot) {
    ManualBrowser browser;
    browser.show(ManualPage::manual);
    // simplified collapses line breaks and runs of spaces, so phrases wrapped over lines still
    // match.
    const QString text = browser.view().toPlainText().simplified();
    // A picture whose name is taken gets a numbered name; Needs Attention leaves information out.
    for (const char* wrong :
         {"A picture whose name a texture already has asks whether to replace it",
          "every texture with a finding of the checks", "Needs Attention in the sidebar lists them all"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(wrong))) << wrong;
}

// The licences page must name each listed library and licence.
TEST(ManualPagesTests, TheLicencesNameEachLibraryTheProgramShipsWith) {
    ManualBrowser browser;
    browser.show(ManualPage::licenses);
    const QString text = browser.view().toPlainText();
    for (const char* name :
         {"Texelforge", "Qt", "ICU", "libheif", "nlohmann-json", "xxHash", "LGPL", "Unicode", "MIT", "BSD"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
}

// Opens the manual in its own window, checks the first page's title, and saves screenshots of it
// and of the licences page.
TEST(ManualPagesTests, TheManualInItsWindow) {
    ManualBrowser browser;
    ManualWindow window(browser);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Texelforge Manual"));
    test::saveScreenshot(window, QStringLiteral("manual-index"));
    browser.show(ManualPage::licenses);
    test::saveScreenshot(window, QStringLiteral("manual-licenses"));
}
