#pragma once
// The Qt application of a benchmark of the application library, made on first use under the benchmark's
// name, with the program's own logging off so that it does not weigh on the figures.

#include <QCoreApplication>
#include <QLoggingCategory>

#include <string>

namespace benchsupport {

inline QCoreApplication& quietApplication(const char* name) {
    static std::string programName = name;
    static int argc = 1;
    static char* argv[] = {programName.data(), nullptr};
    static QCoreApplication made(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.*=false"));
    return made;
}

} // namespace benchsupport
