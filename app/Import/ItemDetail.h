#pragma once
// The detail pane of the import sheet: the selected picture as read and as converted to the game, side by
// side, over the form of its texture name and conversion settings. Every edit goes straight to the session;
// the pane keeps only its two background jobs: reading the full picture (keyed by the item) and rendering
// the converted preview (keyed by the item, its options and its name, 0.2 s after the key last changed, so
// that quick edits cause one render). A newer key or the pane going cancels the render it made stale, and
// the session drops a cancelled render's result. Main thread only; throws nothing.

#include "Import/ImportSession.h"

#include "RADIdu/Imaging/ImportOptions.h"
#include "RADIdu/Imaging/SizeMode.h"
#include "RADIdu/Model/UUID.h"

#include <QFuture>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;

namespace texelforge {

class ImportPreviewBox;

class ItemDetail : public QWidget {
    Q_OBJECT

public:
    // What a converted preview is rendered from.
    struct PreviewKey {
        radidu::UUID id;
        radidu::ImportOptions options;
        std::string name;
        bool operator==(const PreviewKey&) const = default;
    };

    enum class Row { name, size, dithering, strength, colors, transparency };

    static constexpr int previewDelayMilliseconds = 200;

    ItemDetail(ImportSession& session, radidu::UUID itemID, QWidget* parent = nullptr);
    ~ItemDetail() override;

    const radidu::UUID& itemID() const { return itemID_; }
    // Shows another item of the session: its full picture is read and its preview rendered anew.
    void setItemID(radidu::UUID id);

    // The converted box's caption: the target size, and the palette colours used once rendered.
    static QString afterCaption(const ImportSession& session, const ImportSession::Item& item);
    // The size picker's title of a mode, with the size the item would get in that mode.
    static QString sizeTitle(const ImportSession& session, const ImportSession::Item& item,
                             radidu::SizeMode mode);

    // Puts the keyboard focus on the first control that takes edits: the name, or the size when the name is
    // fixed.
    void focusFirstControl();

    bool showsRow(Row row) const;
    ImportPreviewBox& sourceBox() const { return *sourceBox_; }
    ImportPreviewBox& convertedBox() const { return *convertedBox_; }
    QLabel& sourceCaption() const { return *sourceCaption_; }
    QLabel& convertedCaption() const { return *convertedCaption_; }
    QLineEdit& nameField() const { return *nameField_; }
    QLabel& nameCounter() const { return *nameCounter_; }
    // The text under a row's control; hidden when the row has no problem.
    QLabel& problem(Row row) const { return *rows_[static_cast<std::size_t>(row)].problem; }
    QComboBox& sizePicker() const { return *sizePicker_; }
    QComboBox& ditherPicker() const { return *ditherPicker_; }
    QSlider& strengthSlider() const { return *strengthSlider_; }
    QLabel& strengthValue() const { return *strengthValue_; }
    QLabel& strengthNote() const { return *strengthNote_; }
    // Whether the strength row shows its slider rather than the note.
    bool showsStrengthSlider() const;
    QCheckBox& colorsToggle() const { return *colorsToggle_; }
    QCheckBox& transparencyToggle() const { return *transparencyToggle_; }

signals:
    // A render of the converted preview was asked of the session.
    void previewRenderStarted();

private:
    struct FormRow {
        QLabel* label = nullptr;
        QWidget* cell = nullptr;
        QLabel* problem = nullptr;
    };

    QWidget* makeForm();
    void addRow(int at, Row row, const QString& label, QWidget* control);
    const ImportSession::Item* item() const;
    // Shows the item as the session has it now, and restarts the preview job when its key changed.
    void refresh();
    void showRow(Row row, bool shown);
    void setProblem(Row row, const std::optional<QString>& text);
    void changeOptions(const std::function<void(radidu::ImportOptions&)>& change);
    void restartFullImage();
    void restartPreview();
    void startPreview();

    ImportSession& session_;
    radidu::UUID itemID_;

    ImportPreviewBox* sourceBox_;
    ImportPreviewBox* convertedBox_;
    QLabel* sourceCaption_;
    QLabel* convertedCaption_;
    std::array<FormRow, 6> rows_;
    QLineEdit* nameField_ = nullptr;
    QLabel* nameCounter_ = nullptr;
    QComboBox* sizePicker_ = nullptr;
    QComboBox* ditherPicker_ = nullptr;
    QStackedWidget* strength_ = nullptr;
    QSlider* strengthSlider_ = nullptr;
    QLabel* strengthValue_ = nullptr;
    QLabel* strengthNote_ = nullptr;
    QCheckBox* colorsToggle_ = nullptr;
    QCheckBox* transparencyToggle_ = nullptr;

    QTimer previewDelay_;
    std::optional<PreviewKey> previewKey_;
    // Raised by every new preview key: a render asked for under an older number is stale.
    std::uint64_t generation_ = 0;
    std::optional<QFuture<void>> render_;
    std::optional<QFuture<std::optional<ImportSession::FullImage>>> fullImage_;
};

} // namespace texelforge
