/*
 * Turns the jobs text into one record per job line, in line order. Each line is cut at its first
 * two tabs, and the first fault found goes into the record's Error, so a bad line does not stop
 * the rest. Only jobs without an error claim their target; a later job naming the same one fails.
 */
#include "core/BatchJobs.h"

#include "core/Files.h"
#include "core/Parameters.h"
#include "core/Strings.h"

#include <QHash>
#include <QString>

namespace lv {

namespace {

void ParseLine(const QByteArray& line, TBatchJob& job)
{
    const qsizetype firstTab = line.indexOf('\t');
    if (firstTab < 0) {
        job.Error = "a job line is ADDRESS<TAB>/absolute/target.pdf[<TAB>options]";
        return;
    }
    const qsizetype secondTab = line.indexOf('\t', firstTab + 1);
    job.Url = line.left(firstTab).trimmed();
    // With tabs at 1 and 8, the target is the 6 bytes from 2 to 7.
    job.ToFile = (secondTab < 0 ? line.mid(firstTab + 1) : line.mid(firstTab + 1, secondTab - firstTab - 1))
                     .trimmed();
    if (job.Url.isEmpty()) {
        job.Error = "the address is empty";
        return;
    }
    if (job.ToFile.isEmpty() || !IsAbsolutePath(job.ToFile)
        || !IsValidPathChars(DecodeUtf8(job.ToFile))) {
        job.Error = "the target must be an absolute file path, not \"" + job.ToFile + "\"";
        return;
    }
    if (secondTab < 0)
        return;
    const QList<QByteArray> options = SplitCommandLine(line.mid(secondTab + 1));
    for (const QByteArray& option : options) {
        QByteArray name, value;
        TPgmParams::SplitEntry(option, name, value);
        // A name as long as the whole option means nothing was split off it. Options before the
        // bad one stay in the job, so Error must be checked first.
        if (name.isEmpty() || name.size() == option.size()) {
            job.Error = "an option is name=value, not \"" + option + "\"";
            return;
        }
        job.Options.append({name, value});
    }
}

} // namespace

QList<TBatchJob> ParseBatchJobs(const QByteArray& text)
{
    QList<TBatchJob> jobs;
    QHash<QByteArray, int> targets; // target -> line of the job that writes it
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        TBatchJob job;
        job.Line = int(i + 1);
        ParseLine(line, job);
        if (job.Error.isEmpty()) {
            // Line numbers start at 1, so the 0 that value() gives for an absent key means the
            // target is free.
            if (const int other = targets.value(job.ToFile); other != 0)
                job.Error = "the target " + job.ToFile + " is written by line "
                    + QByteArray::number(other) + " already";
            else
                targets.insert(job.ToFile, job.Line);
        }
        jobs.append(job);
    }
    return jobs;
}

} // namespace lv
