#pragma once
// The notice a preview shows instead of a sheet (a WAD whose directory cannot be read): a warning symbol, a
// title and a message, centred on the text background. Main thread; throws nothing.

#include <QString>
#include <QWidget>

namespace texelforge {

class MessageView : public QWidget {
public:
    MessageView(QString title, QString message, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString title_;
    QString message_;
};

} // namespace texelforge
