#pragma once
// The log category of the document layer, "org.texelforge.Texelforge.Document".

#include <QLoggingCategory>

namespace texelforge {

const QLoggingCategory& documentLog();

} // namespace texelforge
