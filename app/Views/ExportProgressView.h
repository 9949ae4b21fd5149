#pragma once
// The sheet of a long export: its title, a bar of the work done, and Cancel. Escape, Cancel and the
// window's close button only ask the export to stop; the sheet never closes itself, it goes when the
// window's model drops the progress (whoever presents it calls done()). Window-modal. Main thread only;
// throws nothing.

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace texelforge {

class ExportProgress;

class ExportProgressView : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 380;

    explicit ExportProgressView(std::shared_ptr<ExportProgress> progress, QWidget* parent = nullptr);
    ~ExportProgressView() override;

    const std::shared_ptr<ExportProgress>& progress() const { return progress_; }
    QProgressBar& bar() const { return *bar_; }
    QPushButton& cancelButton() const { return *cancel_; }

    // Escape and the platform's other ways of rejecting: the export is asked to stop, the sheet stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void update();

    std::shared_ptr<ExportProgress> progress_;
    QLabel* title_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace texelforge
