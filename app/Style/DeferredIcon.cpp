/*
 * make() stores the factory behind a shared pointer inside an icon engine. Every drawing or
 * measuring call goes through icon(), which runs the factory on first use and caches the result in
 * that engine. clone() shares the factory and copies the cache, so a copy taken after first use
 * reuses the made icon, while each copy taken before builds its own.
 */
#include "Style/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <optional>

namespace texelforge::DeferredIcon {

namespace {

class Engine : public QIconEngine {
public:
    explicit Engine(std::shared_ptr<std::function<QIcon()>> make) : make_(std::move(make)) {}

    QIconEngine* clone() const override {
        auto* copy = new Engine(make_);
        copy->made_ = made_;
        return copy;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The scale goes to QIcon::pixmap as the device pixel ratio.
        return icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }

    QString iconName() override { return icon().name(); }

    // Asking whether the icon is null never runs the factory.
    bool isNull() override { return made_ && made_->isNull(); }

    QString key() const override { return QStringLiteral("texelforge.deferred"); }

private:
    const QIcon& icon() {
        // The factory runs here, on the first call that needs the icon.
        if (!made_) made_ = (*make_)();
        return *made_;
    }

    std::shared_ptr<std::function<QIcon()>> make_;
    std::optional<QIcon> made_;
};

} // namespace

QIcon make(std::function<QIcon()> icon) {
    return QIcon(new Engine(std::make_shared<std::function<QIcon()>>(std::move(icon))));
}

} // namespace texelforge::DeferredIcon
