#include "Maps/ListedWADList.h"

#include "Document/BackgroundWork.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"
#include "Support/WorkQueues.h"
#include "Views/TextStyle.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace texelforge {

namespace fs = std::filesystem;

namespace {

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
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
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

void ListedWADList::refresh() {
    if (!model_) return;
    listed_ = ListedWADs::listed(*model_);
    std::vector<std::string> identity;
    for (const auto& listed : listed_)
        identity.push_back(listed.path);
    for (const auto& listed : listed_)
        identity.push_back(Text::toUTF8(Text::fromPath(listed.map->url)));
    const bool newList = !searchedOnce_ || identity != identity_;
    identity_ = std::move(identity);

    std::vector<Row> rows;
    for (const auto& listed : listed_)
        rows.push_back(rowOf(listed));
    if (rows != rows_ || layout_->count() != static_cast<int>(rows.size())) {
        while (QLayoutItem* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            layout_->addWidget(makeRow(listed_[i], rows[i]));
        rows_ = std::move(rows);
    }
    if (newList) search();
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
            for (const auto& [path, map] : pairs) {
                if (auto url = locator.locate(path, map))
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
            rows_.clear();
            refresh();
            emit located();
        },
        [this] { searching_ = false; });
}

QWidget* ListedWADList::makeRow(const ListedWADs::Listed& listed, const Row& row) {
    auto* widget = new QWidget(this);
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
