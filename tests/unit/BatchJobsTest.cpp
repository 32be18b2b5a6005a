/*
 * Checks how ParseBatchJobs turns text into jobs, one for each line that is neither blank nor a
 * comment. Fields are separated by tabs: address, absolute target path, then options as name and
 * value. A bad line is not dropped but stays in the list as a job whose Error gives the reason.
 */
#include "core/BatchJobs.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(BatchJobs, LinesOptionsAndComments)
{
    const QList<TBatchJob> jobs = ParseBatchJobs(
        "# Umwandlungen\n"
        "http://a.test/\t/out/a.pdf\n"
        "\n"
        "  http://b.test/x  \t /out/b.pdf \tpageSize=A5 landscape=1\r\n"
        "c.test\t/out/c.pdf\twaitFor=\"document.title == 'fertig'\"\tmargins:5\n");
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0].Line, 2);
    EXPECT_EQ(jobs[0].Url, QByteArray("http://a.test/"));
    EXPECT_EQ(jobs[0].ToFile, QByteArray("/out/a.pdf"));
    EXPECT_TRUE(jobs[0].Options.isEmpty());
    EXPECT_EQ(jobs[1].Line, 4);
    EXPECT_EQ(jobs[1].Url, QByteArray("http://b.test/x"));
    EXPECT_EQ(jobs[1].ToFile, QByteArray("/out/b.pdf"));
    using TOptions = QList<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(jobs[1].Options, (TOptions{{"pageSize", "A5"}, {"landscape", "1"}}));
    // The value may follow "=" or ":", and the quotes around it are removed while the blanks
    // inside are kept.
    EXPECT_EQ(jobs[2].Options, (TOptions{{"waitFor", "document.title == 'fertig'"}, {"margins", "5"}}));
    for (const TBatchJob& job : jobs)
        EXPECT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
}

TEST(BatchJobs, BadLinesAreFailedJobsWithTheirReason)
{
    const QList<TBatchJob> jobs = ParseBatchJobs(
        "http://a.test/ /out/a.pdf\n"        // blank instead of tab
        "\t/out/b.pdf\n"                    // no address
        "http://c.test/\trelative.pdf\n"    // not absolute
        "http://d.test/\t\n"                // no target
        "http://e.test/\t/out/e.pdf\tlandscape\n" // no value
        "http://f.test/\t/out/f.pdf\n"
        "http://g.test/\t/out/f.pdf\n");    // the same target again
    ASSERT_EQ(jobs.size(), 7);
    // The sixth input line is the good one. Its empty text is contained in everything, so only the
    // comparison with isEmpty() tests it.
    const QList<const char*> says = {"ADDRESS<TAB>", "address is empty", "absolute", "absolute",
                                     "name=value", "", "written by line 6"};
    for (int i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].Line, i + 1);
        EXPECT_EQ(jobs[i].Error.isEmpty(), *says[i] == 0);
        EXPECT_TRUE(jobs[i].Error.contains(says[i])) << jobs[i].Error.toStdString();
    }
}

} // namespace
} // namespace lv
