#pragma once
// The menu bar taking the keyboard (a menu opened with Alt and a letter) leaves the text selected in a line
// edit: the Edit menu it opens acts on that selection. Qt's line edit would drop its selection when it loses
// the focus to the menu bar. Throws nothing.

#include <QObject>

namespace texelforge {

class MenuBarFocus : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application; again does nothing.
    static void keepSelections();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace texelforge
