#pragma once
// Another program holding a file's lock, as `flock -o FILE …` does: from the moment it says it holds it
// until release(), or the end of its scope.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

namespace texelforge::test {

class AnotherProgramsLock {
public:
    explicit AnotherProgramsLock(const std::filesystem::path& file) {
        process_.start(QStringLiteral("flock"),
                       {QStringLiteral("-o"), QString::fromStdString(file.string()), QStringLiteral("-c"),
                        QStringLiteral("echo held; read line")});
        held_ = process_.waitForReadyRead(10000);
        EXPECT_TRUE(held_) << "flock never held " << file;
    }
    ~AnotherProgramsLock() { release(); }
    AnotherProgramsLock(const AnotherProgramsLock&) = delete;
    AnotherProgramsLock& operator=(const AnotherProgramsLock&) = delete;

    bool held() const { return held_; }

    // Returns once the program has ended, and its lock with it.
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(10000));
    }

private:
    QProcess process_;
    bool held_ = false;
};

} // namespace texelforge::test
