// Makes every symbol's paths once, at the build, for the programs to read instead of making them at their
// start (SystemSymbol::preparedPaths):
//   prepare-symbols OUT

#include "Style/SystemSymbol.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prepare-symbols OUT\n");
        return 2;
    }
    QSaveFile out(QFile::decodeName(argv[1]));
    const QByteArray paths = texelforge::SystemSymbol::preparedPaths();
    if (!out.open(QIODevice::WriteOnly) || out.write(paths) != paths.size() || !out.commit()) {
        std::fprintf(stderr, "prepare-symbols: can't write %s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
