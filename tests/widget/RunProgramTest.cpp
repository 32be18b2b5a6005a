/*
 * Starts a generated shell script through RunProgram and checks both the returned result and what
 * the script saw. The fixture puts the executable script into a folder with blanks in its name;
 * the script leaves its working folder and arguments in out.txt there, and Output reads them back.
 * The tests cover a waited start, a detached one and programs that cannot start.
 */
#include "app/RunProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace lv {
namespace {

// ---------------------------------------------------------------- RunProgram

class RunProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.path() + "/folder with blanks";
        ASSERT_TRUE(QDir().mkpath(folder));
        script = folder + "/my script.sh";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes its working folder and arguments, one a line; the rename makes
        // the file appear complete.
        f.write("#!/bin/sh\n"
                "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > out.tmp\n"
                "mv out.tmp out.txt\n");
        // Closed before any test runs it: the content must be on disk, and Linux refuses to
        // execute a file that is open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Polls every 20 ms until out.txt exists or waitMs is over. With the default 0 the deadline
    // has expired at once, so the script must have finished already; a missing file gives an empty
    // string.
    QString Output(int waitMs = 0) const
    {
        QFile f(folder + "/out.txt");
        QDeadlineTimer deadline(waitMs);
        while (!f.exists() && !deadline.hasExpired())
            QThread::msleep(20);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir tmp;
    QString folder;
    QString script;
};

TEST_F(RunProgramTest, PathWithBlanksWaited)
{
    EXPECT_TRUE(RunProgram(script, "eins \"zwei drei\"", true));
    // The temporary folder may be reached through a symbolic link, which the script's pwd can show
    // resolved, hence the canonical path.
    EXPECT_EQ(Output(), QDir(folder).canonicalPath() + "\neins\nzwei drei\n");
}

TEST_F(RunProgramTest, DetachedWithoutParameters)
{
    EXPECT_TRUE(RunProgram(script, "", false));
    EXPECT_EQ(Output(10000), QDir(folder).canonicalPath() + "\n");
}

TEST_F(RunProgramTest, WhatCannotStartGivesFalse)
{
    for (const bool wait : {false, true}) {
        EXPECT_FALSE(RunProgram(folder + "/missing program", "", wait)) << wait;
        EXPECT_FALSE(RunProgram("", "eins", wait)) << wait;
        EXPECT_FALSE(RunProgram(folder, "", wait)) << wait;
    }
    // The script still exists but has lost its execute permission, so this start fails for another
    // reason than a missing file.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(RunProgram(script, "", false));
    EXPECT_FALSE(QFile::exists(folder + "/out.txt"));
}

} // namespace
} // namespace lv
