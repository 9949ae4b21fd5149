/*
 * Defines the document layer's log category once, privately, and hands it out by reference.
 */
#include "Document/DocumentLog.h"

namespace texelforge {

namespace {
Q_LOGGING_CATEGORY(document, "org.texelforge.Texelforge.Document")
}

const QLoggingCategory& documentLog() {
    return document();
}

} // namespace texelforge
