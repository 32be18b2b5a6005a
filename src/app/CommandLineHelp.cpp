/*
 * Answers a request for help or versions with plain byte strings. HelpRequested only sorts the
 * arguments into usage, version or neither and prints nothing, which leaves the output to its
 * caller. The usage is one fixed literal, while the version text is put together on each call,
 * because it names the headless Chromium that the engine code finds on the machine. Both texts end
 * with a line break of their own.
 */
#include "app/CommandLineHelp.h"

#include "engine/ConversionEngine.h"
#include "engine/EngineLoader.h"

#include <QtGlobal>

#ifndef LV_PROGRAM_VERSION
// Stands in when the build defines no version, so the code still compiles. A value given by the
// build must be a string literal with its quotes: VersionText joins it to the neighbouring
// literals at compile time and ProgramVersion passes it to QByteArrayLiteral, and neither accepts
// a bare number or a variable.
#define LV_PROGRAM_VERSION "unknown"
#endif

namespace lv {

// Order among the arguments decides, not order among the tests: "--version --help" gives
// hrVersion, "--help --version" gives hrUsage. An empty list gives hrNone.
THelpRequest HelpRequested(const QList<QByteArray>& arguments)
{
    for (const QByteArray& argument : arguments) {
        // The whole argument must match, letter case included. So --HELP and --help=1 are no
        // requests, and neither is url=--help, where the word is only part of a value.
        if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?")
            return THelpRequest::hrUsage;
        if (argument == "--version")
            return THelpRequest::hrVersion;
    }
    return THelpRequest::hrNone;
}

// The command line's texts (this usage, the versions, the one line of a
// refusal on standard error) are English in every language and not
// translated: scripts read them, and they are printed before the toolkit,
// and with it a translation, is there.
QByteArray UsageText()
{
    // Adjacent strings that the compiler joins into one literal, so the call needs no application
    // object. Nothing ties the text to the code it describes: when an option, a default, a range
    // or an exit code changes elsewhere, it has to be changed here by hand. Option descriptions
    // start after 25 characters, and a continued line is indented by as many blanks. Backslashes
    // and quotes are escaped, so the \\\n in the header and footer example prints one backslash
    // and a line break, which a shell reads as a continued command.
    return QByteArrayLiteral(
        "Usage:\n"
        "  lanternview [url=ADDRESS] [searchEndpoint=https://host[:port]] [online=0|1] ...\n"
        "  lanternview cmd=savetopdf url=ADDRESS toFile=/absolute/out.pdf [OPTION=VALUE ...]\n"
        "  lanternview cmd=savetopdf jobs=FILE|- [parallel=N] [OPTION=VALUE ...]\n"
        "  lanternview --help | -h | -? | /?\n"
        "  lanternview --version\n"
        "  lanternview --verify-log FILE   (checks an audit log: intact, or the line where it breaks)\n"
        "\n"
        "Without cmd the browser window opens (a display is needed). A parameter is\n"
        "name=value or name:value; the name may start with one of - / \\ and is\n"
        "compared without regard to letter case. A conversion refuses unknown and\n"
        "repeated parameters.\n"
        "\n"
        "Parameters:\n"
        "  url=ADDRESS            the page to open or convert (web address, local path)\n"
        "  cmd=savetopdf          convert to PDF without a window (also: saveaspdf)\n"
        "  toFile=/abs/out.pdf    the PDF file to write; without it a display and the\n"
        "                         save dialog are needed\n"
        "  jobs=FILE              convert every job of FILE (- = standard input) on one engine\n"
        "  parallel=2             pages a batch converts at once (1 to 16)\n"
        "  logTo=/abs/log.csv     write the conversion's request log as CSV (or HAR with\n"
        "                         .har), also when the conversion failed\n"
        "  searchEndpoint=URL     where text that is no address is searched\n"
        "  online=0|1             start with online access off or on (default 1)\n"
        "  javascript=0|1         start with JavaScript off or on (default 1)\n"
        "  adblock=0|1            start with the ad blocker off or on (default 1,\n"
        "                         when the block list is there)\n"
        "  lang=de|en             the language of the window and of the engine's pages\n"
        "                         (default: the desktop's; English for a language other\n"
        "                         than German or English, German when it names none)\n"
        "  window=X,Y,W,H         where the window starts: the top-left corner of its\n"
        "                         frame and the size of its inside, in pixels (a new\n"
        "                         window opened from the menu starts beside the old one)\n"
        "\n"
        "Conversion options (on the command line, or per job in a batch):\n"
        "  loadTimeout=60         longest wait for the page to load, and for waitFor\n"
        "                         (seconds \"2.5\", \"30s\", or milliseconds \"500ms\")\n"
        "  pdfTimeout=60          longest wait for the PDF\n"
        "  settle=0               wait after the load before printing\n"
        "  waitFor=EXPRESSION     after the load, evaluate this JavaScript every 100 ms\n"
        "                         and print once it is true\n"
        "  pageSize=A4            A3, A4, A5, Letter, Legal, Tabloid or WIDTHxHEIGHTmm\n"
        "  landscape=1            landscape pages (default 0)\n"
        "  margins=10             millimetres: one value, or top,right,bottom,left\n"
        "  pages=1-3,5            only these pages (default: all)\n"
        "  background=0           leave out background colours and images (default 1)\n"
        "  failOnStatus=0         print the error page the server sent for HTTP status\n"
        "                         400 or above (default 1: exit code 4)\n"
        "  engine=chromium        the engine that converts: chromium or qtwebengine\n"
        "  header=FILE            HTML template (UTF-8, up to 1 MiB) for the top of every\n"
        "                         page; a relative FILE is taken from the working folder\n"
        "  footer=FILE            the same for the bottom; elements with the class\n"
        "                         pageNumber, totalPages, title, url or date get that text\n"
        "  outline=1              PDF bookmarks from the page's headings (default 0)\n"
        "  tagged=1               tagged (accessible) PDF (default 0)\n"
        "  preferCssPageSize=1    the size of the page's own @page rule wins over pageSize\n"
        "  scale=1                scale the content, 0.1 to 2 (\"0.5\", \"1.25\")\n"
        "  media=screen           lay the page out as on screen instead of for print\n"
        "\n"
        "Engines: engine=chromium is the distribution's maintained\n"
        "chromium-headless-shell (current security fixes and CSS); engine=qtwebengine\n"
        "is the engine of the window (Qt WebEngine). The default is chromium when\n"
        "chromium-headless-shell is installed, else qtwebengine. header, footer,\n"
        "outline, tagged, preferCssPageSize, scale and media=screen need chromium.\n"
        "Header and footer are printed in the top and bottom margins, which need room:\n"
        "  lanternview cmd=savetopdf url=https://example.org toFile=/tmp/page.pdf \\\n"
        "    engine=chromium margins=20 header=head.html footer=foot.html\n"
        "with foot.html for instance\n"
        "  <div style=\"font-size:9px;width:100%;text-align:center\">Seite\n" // no-tr: a footer the user writes
        "  <span class=\"pageNumber\"></span> von <span class=\"totalPages\"></span></div>\n" // no-tr: ditto
        "\n"
        "Batch (jobs=FILE): one job a line, empty lines and # comments skipped:\n"
        "  ADDRESS<TAB>/absolute/out.pdf[<TAB>OPTION=VALUE OPTION=\"VALUE WITH BLANKS\" ...]\n"
        "Each job runs in a fresh profile with its own time-outs. Standard output gets\n"
        "one JSON line per finished job:\n"
        "  {\"line\":3,\"url\":\"...\",\"toFile\":\"...\",\"exit\":0,\"ms\":412,\"reason\":null}\n"
        "with exit codes as below; a bad line is a failed job with exit 2.\n"
        "\n"
        "Exit codes:\n"
        "  0  the PDF file was written whole\n"
        "  1  a window was asked for, but there is no display\n"
        "  2  bad parameters (nothing was started)\n"
        "  3  the browser engine did not start\n"
        "  4  address refused, page not loaded, or HTTP status 4xx/5xx\n"
        "  5  load or PDF time-out\n"
        "  6  the target file cannot be written\n"
        "  7  the engine produced no PDF\n"
        "  8  a batch ran and at least one job failed\n"
        "  143, 130, 129  ended by SIGTERM, SIGINT or SIGHUP (running jobs are stopped,\n"
        "                 files not finished are not written)\n"
        "\n"
        "On every failure no file is left (an existing target stays as it was) and one\n"
        "line \"lanternview: <why>\" goes to standard error.\n");
}

// The bare version without name or line end, or "unknown" when the build defined none. VersionText
// uses the same macro, so the two cannot disagree.
QByteArray ProgramVersion()
{
    return QByteArrayLiteral(LV_PROGRAM_VERSION);
}

// The Qt line carries two versions because they can differ: qVersion() is the library loaded at
// run time, QT_VERSION_STR the one the program was compiled against. After an update of the Qt
// libraries without a rebuild, only the first changes.
QByteArray VersionText()
{
    // The last line names the engine a conversion runs on by default.
    const QString shell = HeadlessChromiumPath();
    // Also called with an empty path when no shell is installed; the result is then unused, since
    // the choice below tests the path first.
    const QString version = HeadlessChromiumVersion(shell);
    // The path alone decides, by the same rule as ResolveConversionEngine: an empty one means
    // qtwebengine. A shell whose version could not be read still counts as chromium, with a plain
    // "Chromium" in place of the version, so a shell at /usr/bin/shell gives "Conversion engine:
    // chromium, Chromium (/usr/bin/shell)".
    const QByteArray conversions = shell.isEmpty()
        ? QByteArray("Conversion engine: qtwebengine (chromium-headless-shell is not installed)")
        : "Conversion engine: chromium, " + (version.isEmpty() ? QByteArray("Chromium") : version.toUtf8())
            + " (" + shell.toUtf8() + ")";
    // The chain has to begin with a QByteArray: qVersion() returns a char pointer, and C++ cannot
    // add two of those with +. The literals around the macros are joined by the compiler before
    // that.
    return QByteArray("Lanternview " LV_PROGRAM_VERSION "\n") + "Qt " + qVersion()
        + " (built with " QT_VERSION_STR ")\n" + EngineVersionText().toUtf8() + '\n' + conversions + '\n';
}

} // namespace lv
