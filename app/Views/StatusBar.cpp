#include "Views/StatusBar.h"

#include "Document/DocumentModel.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace texelforge {

namespace {

// The caption font: a little smaller than the window's text.
QFont captionFont(const QFont& base) {
    QFont font = base;
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 10.0 / 13.0);
    return font;
}

} // namespace

StatusBar::StatusBar(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("statusBar"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(captionFont(label_->font()));
    label_->setForegroundRole(QPalette::PlaceholderText);
    label_->setContentsMargins(0, 5, 0, 5);
    label_->setTextFormat(Qt::PlainText);
    // A long note must not make the detail column wider: in a narrow window the line wraps, taller,
    // rather than losing its ends.
    label_->setWordWrap(true);
    label_->setMinimumWidth(0);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label_);

    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::containerChanged,
                              &DocumentModel::selectionChanged, &DocumentModel::viewGammaChanged,
                              &DocumentModel::conversionNoteChanged, &DocumentModel::profileChanged})
        connect(&model_, signal, this, &StatusBar::refresh);
    refresh();
}

StatusBar::Line StatusBar::line(const DocumentModel& model) {
    return {static_cast<std::int64_t>(model.visibleLumps().size()),
            static_cast<std::int64_t>(model.selection().size()), model.format().fileSize(model.container()),
            model.viewGamma(), model.conversionNote()};
}

QString StatusBar::text(const DocumentModel& model) {
    return text(line(model));
}

QString StatusBar::text(const Line& line) {
    const QString size = texelforgekit::LumpDescription::byteCount(line.fileSize);
    // Counts are plain integers, as in the window's subtitle.
    QString text;
    if (line.selected > 0)
        text = tr("%1 of %2 selected · %3")
                   .arg(QString::number(line.selected), QString::number(line.shown), size);
    else
        //: Status bar: number of items shown and file size
        text = tr("%n items · %1", nullptr, static_cast<int>(line.shown)).arg(size);
    if (line.gamma != 1.0)
        //: Status bar: the counts and size, then the WAD's gamma while it isn't 1.00
        text = tr("%1 · Gamma %2").arg(text, QLocale().toString(line.gamma, 'f', 2));
    if (line.note)
        //: Status bar: the counts, then a note about textures just added
        text = tr("%1 · %2").arg(text, *line.note);
    return text;
}

QString StatusBar::text() const {
    return label_->text();
}

void StatusBar::refresh() {
    const QString line = text(model_);
    if (label_->text() == line) return;
    label_->setText(line);
    // Read as the one line it is.
    setAccessibleName(line);
    label_->setAccessibleName(line);
}

} // namespace texelforge
