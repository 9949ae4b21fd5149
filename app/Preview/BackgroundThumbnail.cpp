/*
 * Picks the mip level and the display rendering on the calling thread, then draws on the utility
 * queue and posts the result back through the application object, so `done` runs in the main
 * thread's event loop.
 */
#include "Preview/BackgroundThumbnail.h"

#include "Document/DocumentModel.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace texelforge::BackgroundThumbnail {

int level(const radidu::MipTexture& texture) {
    int found = 0;
    for (std::size_t i = 0; i < texture.mips.size(); ++i)
        if (texture.mips[i].width() > side - 1) found = static_cast<int>(i);
    return found;
}

void render(const DocumentModel& model, const radidu::Lump& lump, const CancelToken& token, QObject* receiver,
            std::function<void(std::optional<QImage>)> done) {
    const auto* texture = lump.mipTexture();
    if (!texture) return;
    texelforgekit::TextureRendering rendering = model.displayRendering();
    const radidu::SurfaceKind kind = texelforgekit::TextureCategory::kind(lump, model.profile());
    const int drawn = level(*texture);
    // Watches the receiver so that the queued callback can tell whether it was destroyed while the
    // image was being drawn.
    QPointer<QObject> guard(receiver);
    (void)QtConcurrent::run(&WorkQueues::utility(), [rendering = std::move(rendering), kind, drawn, lump, guard,
                                                     token, done = std::move(done)]() mutable {
        if (token.isCancelled()) return;
        std::optional<QImage> image;
        // Any exception from drawing becomes an empty image, which `done` still receives.
        try {
            image = rendering.image(*lump.mipTexture(), kind, drawn);
        } catch (...) {
            image.reset();
        }
        auto* application = QCoreApplication::instance();
        // Without an application instance there is no main loop to post to, so the image is
        // dropped.
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [guard, token, done = std::move(done), image = std::move(image)]() mutable {
                if (guard && !token.isCancelled()) done(std::move(image));
            },
            Qt::QueuedConnection);
    });
}

} // namespace texelforge::BackgroundThumbnail
