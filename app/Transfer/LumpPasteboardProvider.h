#pragma once
// The clipboard's data for lumps copied out of a window (drags carry LumpPromiseProvider): keeps the
// payloads captured when the copy was made and makes the data only when a receiver asks for it. It offers the
// records of all lumps (one CBOR array under LumpTransfer::pasteboardType()) and, when asked to and a mip
// texture is among them, "image/png" of the first mip texture's level 0: a clipboard holds one item, so one
// picture. Records that cannot be made are left out; with none, or no picture, the type gives no data. Throws
// nothing.

#include "Transfer/LumpPromiseProvider.h"

#include <QMimeData>
#include <QStringList>

#include <vector>

namespace texelforge {

class LumpPasteboardProvider : public QMimeData {
    Q_OBJECT

public:
    LumpPasteboardProvider(std::vector<LumpPromiseProvider::Payload> payloads, bool offersPNG);

    static const QString& pngType();

    const std::vector<LumpPromiseProvider::Payload>& payloads() const { return payloads_; }
    bool offersPNG() const { return offersPNG_; }

    // The record type, then "image/png" when PNG is offered and a payload is a mip texture.
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const LumpPromiseProvider::Payload* firstMipTexture() const;

    std::vector<LumpPromiseProvider::Payload> payloads_;
    bool offersPNG_;
};

} // namespace texelforge
