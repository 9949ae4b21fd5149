#pragma once
// Makes numbers in texts read as in the United States for the length of a test, whatever the machine's
// locale, and restores the default afterwards.

#include <QLocale>

namespace texelforgekit::testsupport {

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates)) {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(saved_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale saved_;
};

} // namespace texelforgekit::testsupport
