#include "Maps/ListedWADList.h"

#include "Document/BackgroundWork.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"
#include "Support/WorkQueues.h"
#include "Views/TextStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

namespace texelforge {

namespace fs = std::filesystem;

namespace {

// Lists of up to this many rows are made whole at once; of longer ones, these first rows are always made, and
// so is the last row with a button: Tab into the list from above and Shift+Tab from below find their rows.
constexpr std::size_t rowsMadeAtOnce = 100;
// The rows' widgets are held by pages of this many rows, not by the list: drawing the list, and telling
// what of it other widgets cover, goes through the pages and then through the rows of the pages concerned,
// not through every row made.
constexpr std::size_t rowsPerPage = 64;
// Rows are made a view's height above and below the view, and their pages let go once they are this many
// views' heights from it: scrolling to and fro near a page's edge does not make its rows again and again,
// and however far the list is scrolled, the rows made stay about as many as a few views hold.
constexpr int viewsKept = 2;
constexpr int rowSpacing = 6;

// Text shortened in its middle to the room it gets.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, width()));
    }
};

// Out of the list: hidden at once, deleted later, since a button in it may be the one whose click led here.
void retire(QWidget& widget) {
    widget.hide();
    widget.setParent(nullptr);
    widget.deleteLater();
}

QPixmap symbol(const QString& name, const QColor& colour, const QWidget& widget) {
    const qreal scale = widget.devicePixelRatioF();
    QImage image = SystemSymbol::image(name, 12, scale, SystemSymbol::Weight::regular, colour);
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

} // namespace

ListedWADList::ListedWADList(DocumentModel& model, OpenDocuments& openDocuments, QWidget* parent)
    : QWidget(parent), model_(&model), openDocuments_(&openDocuments) {
    setObjectName(QStringLiteral("listedWADs"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

QString ListedWADList::folderText(const fs::path& folder) {
    const QString path = Text::fromPath(folder);
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QStringLiteral("/")) {
        if (path == home) return QStringLiteral("~");
        if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    }
    return path;
}

ListedWADList::Row ListedWADList::rowOf(const ListedWADs::Listed& listed) const {
    Row row;
    row.name = Text::toQString(WADLocator::fileName(listed.path));
    const auto found = locations_.find(listed.path);
    const QString mapName = Text::fromPath(listed.map->url.filename());
    const QString path = Text::toQString(listed.path);
    if (found == locations_.end())
        //: Missing: tooltip of a listed WAD, with the path as the map writes it
        row.toolTip = tr("“%1” lists “%2”.").arg(mapName, path);
    else
        //: Missing: tooltip of a found listed WAD, with the path as the map writes it and where it is
        row.toolTip = tr("“%1” lists “%2”. Found at %3.").arg(mapName, path, Text::fromPath(found->second));
    if (openDocuments_ && ListedWADs::isOpen(listed.path, *openDocuments_)) {
        row.state = State::open;
        //: Missing: a listed WAD that has a window
        row.status = tr("Open");
    } else if (found == locations_.end()) {
        row.state = State::notFound;
        //: Missing: a listed WAD the locator couldn't find
        row.status = tr("Not found");
        //: Missing: asks where a listed WAD is
        row.button = tr("Locate…");
    } else {
        row.state = State::found;
        //: Missing: where a listed WAD was found, a folder with ~ for the home folder
        row.status = tr("Found in %1").arg(folderText(found->second.parent_path()));
        //: Missing: opens a listed WAD
        row.button = tr("Open");
    }
    return row;
}

std::vector<ListedWADList::Row> ListedWADList::rows() const {
    return rows_;
}

QWidget* ListedWADList::rowWidget(std::size_t index) const {
    return index < made_.size() ? made_[index] : nullptr;
}

void ListedWADList::refresh() {
    if (!model_) return;
    const auto& listed = ListedWADs::listed(*model_);
    // The same entries of the same maps: the made rows' buttons still open the right WADs.
    const bool sameList = std::ranges::equal(
        listed, listed_, [](const auto& a, const auto& b) { return a.path == b.path && a.map == b.map; });
    if (!sameList) listed_ = listed;
    std::vector<std::string> identity;
    identity.reserve(2 * listed_.size());
    for (const auto& entry : listed_)
        identity.push_back(entry.path);
    const ConnectedMap* lastMap = nullptr;
    for (const auto& entry : listed_) {
        // A map lists its WADs one after the other.
        if (entry.map.get() != lastMap)
            identity.push_back(Text::toUTF8(Text::fromPath(entry.map->url)));
        else
            identity.push_back(identity.back());
        lastMap = entry.map.get();
    }
    const bool newList = !searchedOnce_ || identity != identity_;
    identity_ = std::move(identity);

    std::vector<Row> rows;
    rows.reserve(listed_.size());
    for (const auto& entry : listed_)
        rows.push_back(rowOf(entry));
    if (!sameList || rows != rows_) {
        const bool whole = !sameList || rows.size() != rows_.size();
        for (std::size_t i = 0; i < made_.size(); ++i) {
            if (!made_[i] || (!whole && rows[i] == rows_[i])) continue;
            // Out of the keyboard's rows first: hiding a row with the focus moves it on.
            buttons_.erase(i);
            // A whole new list's rows go with their pages.
            if (!whole) retire(*made_[i]);
            made_[i] = nullptr;
        }
        made_.resize(rows.size(), nullptr);
        if (whole) {
            for (QWidget* page : pages_) {
                if (page) retire(*page);
            }
            pages_.assign((rows.size() + rowsPerPage - 1) / rowsPerPage, nullptr);
            // The rows take their place in the keyboard's order here, as if all were made now.
            delete chainStart_;
            chainStart_ = new QWidget(this);
            chainStart_->setFocusPolicy(Qt::TabFocus);
            chainStart_->hide();
        }
        rows_ = std::move(rows);
        const auto last = std::ranges::find_if(rows_.rbegin(), rows_.rend(),
                                               [](const Row& row) { return !row.button.isEmpty(); });
        lastWithButton_ =
            last == rows_.rend() ? rows_.size() : static_cast<std::size_t>(rows_.rend() - last) - 1;
        measure();
        showVisibleRows();
    }
    if (newList) search();
}

void ListedWADList::measure() {
    const std::size_t count = rows_.size();
    tops_.assign(count + 1, 0);
    minimumWidth_ = 0;
    hintWidth_ = 0;
    if (count > 0) {
        // What a row takes besides its name and status, and its height, for each state: from the first row
        // in that state, made as every row is.
        struct Kind {
            int height, minimum, hint;
        };
        std::optional<Kind> kinds[3];
        const auto kindOf = [this](std::size_t index) {
            const std::unique_ptr<QWidget> made(makeRow(listed_[index], rows_[index], this));
            const auto* name = made->findChild<QLabel*>(QStringLiteral("name"));
            const auto* status = made->findChild<QLabel*>(QStringLiteral("status"));
            return Kind{made->sizeHint().height(),
                        made->minimumSizeHint().width() - name->minimumSizeHint().width(),
                        made->sizeHint().width() - name->sizeHint().width() - status->sizeHint().width()};
        };
        const QFontMetrics nameMetrics(font());
        const QFontMetrics statusMetrics(TextStyle::callout());
        // Most rows share their status.
        QHash<QString, int> statusWidths;
        for (std::size_t i = 0; i < count; ++i) {
            const Row& row = rows_[i];
            auto& known = kinds[static_cast<int>(row.state)];
            if (!known) known = kindOf(i);
            const Kind& kind = *known;
            tops_[i + 1] = tops_[i] + kind.height + (i + 1 < count ? rowSpacing : 0);
            const int name = nameMetrics.horizontalAdvance(row.name);
            auto status = statusWidths.find(row.status);
            if (status == statusWidths.end())
                status = statusWidths.insert(row.status, statusMetrics.horizontalAdvance(row.status));
            minimumWidth_ = std::max(minimumWidth_, kind.minimum + name);
            hintWidth_ = std::max(hintWidth_, kind.hint + name + *status);
        }
    }
    placeMade();
    updateGeometry();
}

QSize ListedWADList::sizeHint() const {
    return {hintWidth_, tops_.empty() ? 0 : tops_.back()};
}

QSize ListedWADList::minimumSizeHint() const {
    return {minimumWidth_, tops_.empty() ? 0 : tops_.back()};
}

void ListedWADList::place(std::size_t index) {
    const int gap = index + 1 < rows_.size() ? rowSpacing : 0;
    const int pageTop = tops_[index / rowsPerPage * rowsPerPage];
    made_[index]->setGeometry(0, tops_[index] - pageTop, width(), tops_[index + 1] - tops_[index] - gap);
}

void ListedWADList::placePage(std::size_t page) {
    const std::size_t first = page * rowsPerPage;
    const std::size_t end = std::min(first + rowsPerPage, rows_.size());
    pages_[page]->setGeometry(0, tops_[first], width(), tops_[end] - tops_[first]);
}

void ListedWADList::placeMade() {
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        if (pages_[page]) placePage(page);
    }
    for (std::size_t i = 0; i < made_.size(); ++i) {
        if (made_[i]) place(i);
    }
}

QWidget* ListedWADList::pageOf(std::size_t index) {
    QWidget*& page = pages_[index / rowsPerPage];
    if (!page) {
        page = new QWidget(this);
        placePage(index / rowsPerPage);
        page->show();
    }
    return page;
}

std::size_t ListedWADList::rowAt(int y) const {
    // tops_[i + 1] is row i's bottom, with the spacing below it.
    const auto bottom = std::upper_bound(tops_.begin() + 1, tops_.end(), y);
    return static_cast<std::size_t>(bottom - (tops_.begin() + 1));
}

void ListedWADList::makeRows(std::size_t first, std::size_t end) {
    end = std::min(end, rows_.size());
    for (std::size_t i = first; i < end; ++i) {
        if (made_[i]) continue;
        QWidget* row = makeRow(listed_[i], rows_[i], pageOf(i));
        made_[i] = row;
        place(i);
        row->show();
        auto* button = row->findChild<QPushButton*>(QStringLiteral("open"));
        if (!button) continue;
        // After the button of the row above, wherever in the list the row was made. A new widget joins the
        // keyboard's chain at its end, behind the widgets of every row made before, and moving a widget in
        // the chain looks back from it for the first one that takes the focus: the row takes it meanwhile, so
        // that the look ends there, not after all those rows.
        const auto below = buttons_.upper_bound(i);
        row->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(below == buttons_.begin() ? chainStart_ : std::prev(below)->second, button);
        row->setFocusPolicy(Qt::NoFocus);
        buttons_.emplace(i, button);
    }
}

void ListedWADList::showVisibleRows() {
    makeRows(0, rowsMadeAtOnce);
    makeRows(lastWithButton_, lastWithButton_ + 1);
    const QRect shown = visibleRegion().boundingRect();
    // A view's height more above and below, so that scrolling shows rows already made.
    if (!shown.isEmpty() && !rows_.empty())
        makeRows(rowAt(shown.top() - shown.height()), rowAt(shown.bottom() + shown.height()) + 1);
    // A hidden list shows nothing to be far from, and needs its rows again when it comes back.
    if (isVisible()) dropPagesFarFrom(shown);
}

void ListedWADList::dropPagesFarFrom(const QRect& shown) {
    // The rows where the keyboard comes into the list stay, and so does the row with the focus.
    const std::size_t firstDropped = (std::min(rowsMadeAtOnce, rows_.size()) + rowsPerPage - 1) / rowsPerPage;
    const std::size_t lastButtonPage =
        lastWithButton_ < rows_.size() ? lastWithButton_ / rowsPerPage : pages_.size();
    const QWidget* focus = window()->focusWidget();
    const int margin = viewsKept * shown.height();
    for (std::size_t page = firstDropped; page < pages_.size(); ++page) {
        QWidget* held = pages_[page];
        if (!held || page == lastButtonPage || (focus && held->isAncestorOf(focus))) continue;
        if (!shown.isEmpty() && held->geometry().intersects(shown.adjusted(0, -margin, 0, margin))) continue;
        const std::size_t end = std::min((page + 1) * rowsPerPage, rows_.size());
        for (std::size_t i = page * rowsPerPage; i < end; ++i) {
            if (!made_[i]) continue;
            buttons_.erase(i);
            made_[i] = nullptr;
        }
        retire(*held);
        pages_[page] = nullptr;
    }
}

void ListedWADList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeMade();
    showVisibleRows();
}

void ListedWADList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the list has its place among the others.
    QMetaObject::invokeMethod(this, &ListedWADList::showVisibleRows, Qt::QueuedConnection);
}

void ListedWADList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measure();
}

bool ListedWADList::focusNextPrevChild(bool next) {
    // Tab from a row's button goes to the next row with one, made now if it was not yet.
    const QWidget* focus = QApplication::focusWidget();
    const auto on =
        std::ranges::find(buttons_, focus, [](const auto& entry) -> const QWidget* { return entry.second; });
    if (on != buttons_.end()) {
        for (std::size_t i = on->first; next ? i + 1 < rows_.size() : i > 0;) {
            i = next ? i + 1 : i - 1;
            makeRows(i, i + 1);
            if (!rows_[i].button.isEmpty()) break;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void ListedWADList::search() {
    std::vector<std::pair<std::string, fs::path>> pairs;
    for (const auto& listed : listed_)
        pairs.emplace_back(listed.path, listed.map->url);
    searching_ = true;
    searchedOnce_ = true;
    runInBackground(
        WorkQueues::userInitiated(), QPointer<ListedWADList>(this),
        [locator = ListedWADs::locator(), pairs = std::move(pairs)] {
            Locations found;
            // The WADs of a map mostly look in the same folders: each is read once.
            WADLocator::Listings listings;
            for (const auto& [path, map] : pairs) {
                if (auto url = locator.locate(path, map, listings))
                    found[path] = std::move(*url);
                else
                    found.erase(path);
            }
            return found;
        },
        [this, identity = identity_](Locations found) {
            // The maps changed meanwhile: a newer search is running.
            if (identity != identity_) return;
            searching_ = false;
            locations_ = std::move(found);
            refresh();
            emit located();
        },
        [this] { searching_ = false; });
}

QWidget* ListedWADList::makeRow(const ListedWADs::Listed& listed, const Row& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("ListedWAD"));
    widget->setToolTip(row.toolTip);
    widget->setAccessibleName(row.name);
    widget->setAccessibleDescription(row.status);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* icon = new QLabel(widget);
    icon->setFixedWidth(16);
    icon->setAlignment(Qt::AlignCenter);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    switch (row.state) {
    case State::open:
        icon->setPixmap(symbol(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xA8, 0x53), *this));
        break;
    case State::notFound:
        icon->setPixmap(symbol(QStringLiteral("questionmark.circle"), secondary, *this));
        break;
    case State::found:
        icon->setPixmap(symbol(QStringLiteral("doc"), secondary, *this));
        break;
    }
    layout->addWidget(icon);

    auto* name = new QLabel(row.name, widget);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    auto* status = new MiddleElidedLabel(row.status, widget);
    status->setObjectName(QStringLiteral("status"));
    status->setFont(TextStyle::callout());
    status->setForegroundRole(QPalette::PlaceholderText);
    status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(status, 1);
    layout->addSpacing(8);

    if (!row.button.isEmpty()) {
        auto* button = new QPushButton(row.button, widget);
        button->setObjectName(QStringLiteral("open"));
        QFont small = button->font();
        small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
        button->setFont(small);
        const auto found = locations_.find(listed.path);
        const std::optional<fs::path> url =
            row.state == State::found && found != locations_.end() ? std::optional(found->second) : std::nullopt;
        connect(button, &QPushButton::clicked, this,
                [path = listed.path, map = listed.map, url] { ListedWADs::open(path, *map, url); });
        layout->addWidget(button);
    }
    return widget;
}

} // namespace texelforge
