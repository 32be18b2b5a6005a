// A fixture for tests of the real program's conversions: the tests' HTTP
// server, a copy of the program, a temporary folder per test, and a marker in
// the program's environment that finds every process it left behind.
#pragma once

#include "ProgramRunner.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QUuid>

namespace lv::test {

class ConversionFixture : public ::testing::Test {
protected:
    // Generous: the machine running the tests may be busy. What matters is
    // that every run ends by itself, with the right code.
    static constexpr int RunLimitMs = 120000;

    static void SetUpTestSuite()
    {
        Server = new TestHttpServer;
        Program = new TProgramFolder("# test list\n127.0.0.1 blocked.test\n");
    }
    static void TearDownTestSuite()
    {
        delete Program;
        delete Server;
        Program = nullptr;
        Server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Server->IsListening());
        ASSERT_TRUE(Program->IsValid());
        Server->ClearRequests();
        ASSERT_TRUE(Temp.isValid());
        Env = ProgramEnvironment(Temp.path(), Server->HostResolverRules());
        Marker = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        Env.insert(QStringLiteral("LV_TEST_RUN"), QString::fromLatin1(Marker));
        Work = Temp.filePath(QStringLiteral("work"));
        QDir().mkpath(Work);
    }

    TProgramRun Convert(const QStringList& arguments, int limitMs = RunLimitMs)
    {
        return RunProgram(Program->Program(), arguments, Env, Work, limitMs);
    }
    TProgramRun Convert(const QStringList& arguments, TRunControl& control, int limitMs = RunLimitMs)
    {
        return RunProgram(Program->Program(), arguments, Env, Work, limitMs, control);
    }

    QString Target(const QString& name) const { return Temp.filePath(name); }

    // Processes of this test's runs that still exist.
    QList<qint64> LeftOverProcesses() const { return ProcessesWithEnvironment("LV_TEST_RUN", Marker); }
    // Every file below the profile location: a conversion keeps its profile
    // in memory, so there should be none.
    QStringList ProfileFiles() const
    {
        QStringList files;
        QDirIterator it(Temp.filePath(QStringLiteral("appdata")), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // Shared by the tests of a suite; each test configures the pages it needs.
    static inline TestHttpServer* Server = nullptr;
    static inline TProgramFolder* Program = nullptr;
    QTemporaryDir Temp;
    QProcessEnvironment Env;
    QString Work;
    QByteArray Marker;
};

} // namespace lv::test
