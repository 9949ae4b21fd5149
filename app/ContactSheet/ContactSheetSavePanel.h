#pragma once
// The save panel of a contact sheet's export. A web-page sheet is a folder: the name of one typed into the
// name field is taken as the sheet to replace (the export asks about it), where Qt's dialog would open the
// folder; a path typed with a trailing "/" still opens it. Main thread; throws nothing.

#include <QFileDialog>

namespace texelforge {

class ContactSheetSavePanel : public QFileDialog {
    Q_OBJECT

public:
    // `folders`: what is saved is a folder.
    ContactSheetSavePanel(bool folders, QWidget* parent = nullptr);

    // The location chosen; empty unless accepted.
    QString chosen() const;

    void accept() override;

private:
    bool folders_;
    QString typedFolder_;
};

} // namespace texelforge
