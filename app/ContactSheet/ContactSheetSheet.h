#pragma once
// The contact-sheet dialog of a window, for export or for printing: a live preview of the output on the
// left (redrawn in the background whenever the options, the gamma in effect, the page, the dialog's
// appearance or its screen's scale change; a stale render is dropped), and the options on the right over
// Cancel and the confirming button. Options and gamma choices are stored as they are edited (printing
// never changes the stored format, appearance or tile backgrounds); the automatic gamma of the chosen
// textures is computed in the background. Confirming sends the export or print command, with the gamma in
// effect in its options, to the window's browser and closes. Main thread only; throws nothing.

#include "ContactSheet/ContactSheetController.h"
#include "ContactSheet/ContactSheetPreview.h"
#include "ContactSheet/ContactSheetRequest.h"

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace texelforge {

class ContactSheetPager;
class ContactSheetPreviewBox;
class DocumentModel;
class GammaSlider;
class SegmentedPicker;

class ContactSheetSheet : public QDialog {
    Q_OBJECT

public:
    using Options = texelforgekit::ContactSheetOptions;
    using GammaChoice = ContactSheetController::GammaChoice;

    // What a preview is drawn for.
    struct PreviewKey {
        Options options;
        std::int64_t page = 0;
        bool dark = false;
        qreal scale = 1;
        bool operator==(const PreviewKey&) const = default;
    };

    static constexpr int sheetWidth = 720;

    ContactSheetSheet(DocumentModel& model, const ContactSheetRequest& request, QWidget* parent = nullptr);
    ~ContactSheetSheet() override;

    bool isPrinting() const { return printing_; }
    const Options& options() const { return options_; }
    // The stored options as read when the dialog opened.
    const Options& exportOptions() const { return exportOptions_; }
    const GammaChoice& paperGamma() const { return paperGamma_; }
    const GammaChoice& screenGamma() const { return screenGamma_; }
    const std::optional<double>& automaticGamma() const { return automaticGamma_; }
    std::int64_t page() const { return page_; }
    const std::optional<ContactSheetPreview::Result>& preview() const { return preview_; }
    // A render for the current key has not been stored yet.
    bool isRendering() const { return storedRun_ != previewRun_; }
    // The automatic gamma of the current texture choice is being computed.
    bool isComputingGamma() const { return gammaStored_ != gammaRun_; }

    // PNG pages and the web page use the screen gamma; PDF files and printing the paper gamma.
    bool forScreen() const;
    const GammaChoice& gammaChoice() const;
    // The options with the gamma in effect: a fixed choice's value, the automatic gamma, or 1.0 while that
    // is not known yet.
    Options output() const;
    PreviewKey previewKey() const;
    // What confirming stores: when printing, the format, appearance and tile backgrounds stay as stored.
    Options storedOptions() const;

    // The edits the form makes; each stores what it changes.
    void setOptions(const Options& options);
    void setGammaChoice(const GammaChoice& choice);
    // Off keeps the gamma in effect as a fixed value, within 0.5 … 1.0.
    void setAutomatic(bool automatic);
    void setPage(std::int64_t page);

    QPushButton& confirmButton() const { return *confirm_; }
    QPushButton& cancelButton() const { return *cancel_; }
    SegmentedPicker& formatPicker() const { return *format_; }
    SegmentedPicker& tileSizePicker() const { return *tileSize_; }
    SegmentedPicker& appearancePicker() const { return *appearance_; }
    SegmentedPicker& paperPicker() const { return *paper_; }
    QRadioButton& textureButton(Options::Textures textures) const;
    QCheckBox& automaticBox() const { return *automatic_; }
    GammaSlider& gammaSlider() const { return *slider_; }
    QLabel& gammaHint() const { return *hint_; }
    QCheckBox& tileBackgroundsBox() const { return *tileBackgrounds_; }
    QCheckBox& headerAndFooterBox() const { return *headerAndFooter_; }
    QLabel& appearanceText() const { return *appearanceText_; }
    ContactSheetPreviewBox& previewBox() const { return *previewBox_; }
    ContactSheetPager& pager() const { return *pager_; }
    // The label of a form row ("Format:", "Paper size:", …), hidden with its row; null for no such row.
    QLabel* rowLabel(const QString& text) const;

    // The texture choice's label with its count: "All textures (12)".
    static QString texturesTitle(Options::Textures textures, std::int64_t count);
    static QString gammaHintText(const QLocale& locale);

signals:
    // A render was stored.
    void previewChanged();
    void automaticGammaChanged();

protected:
    bool event(QEvent* event) override;

private:
    void buildForm(QGridLayout& form);
    // Shows the state in the controls, telling nobody.
    void updateForm();
    void fitToContents();
    void updateTextureCounts();
    void updateGammaControls();
    void updateConfirm();
    void updatePager();
    void requestPreview();
    void startAutomaticGamma();
    void storeAutomaticGamma(std::uint64_t run, std::optional<double> meanLightness);
    void confirm();

    QPointer<DocumentModel> model_;
    bool printing_;
    Options options_;
    Options exportOptions_;
    GammaChoice paperGamma_;
    GammaChoice screenGamma_;
    std::optional<double> automaticGamma_;
    std::int64_t page_ = 0;
    std::optional<ContactSheetPreview::Result> preview_;
    std::optional<PreviewKey> renderedKey_;
    std::uint64_t previewRun_ = 0;
    std::uint64_t storedRun_ = 0;
    std::uint64_t gammaRun_ = 0;
    std::uint64_t gammaStored_ = 0;

    QGridLayout* form_ = nullptr;
    ContactSheetPreviewBox* previewBox_ = nullptr;
    ContactSheetPager* pager_ = nullptr;
    SegmentedPicker* format_ = nullptr;
    QButtonGroup* textures_ = nullptr;
    SegmentedPicker* tileSize_ = nullptr;
    SegmentedPicker* appearance_ = nullptr;
    QLabel* appearanceText_ = nullptr;
    SegmentedPicker* paper_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    GammaSlider* slider_ = nullptr;
    QLabel* hint_ = nullptr;
    QCheckBox* tileBackgrounds_ = nullptr;
    QCheckBox* headerAndFooter_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::vector<std::pair<QLabel*, QWidget*>> rows_;
};

} // namespace texelforge
