#include "app/CommandLineHelp.h"

#include "engine/EngineLoader.h"

#include <QtGlobal>

#ifndef LV_PROGRAM_VERSION
#define LV_PROGRAM_VERSION "unknown"
#endif

namespace lv {

THelpRequest HelpRequested(const QList<QByteArray>& arguments)
{
    for (const QByteArray& argument : arguments) {
        if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?")
            return THelpRequest::hrUsage;
        if (argument == "--version")
            return THelpRequest::hrVersion;
    }
    return THelpRequest::hrNone;
}

QByteArray UsageText()
{
    return QByteArrayLiteral(
        "Usage:\n"
        "  lanternview [url=ADDRESS] [searchEndpoint=https://host[:port]]\n"
        "  lanternview cmd=savetopdf url=ADDRESS toFile=/absolute/out.pdf [OPTION=VALUE ...]\n"
        "  lanternview --help | -h | -? | /?\n"
        "  lanternview --version\n"
        "\n"
        "Without cmd the browser window opens (a display is needed). A parameter is\n"
        "name=value or name:value; the name may start with one of - / \\ and is\n"
        "compared without regard to letter case.\n"
        "\n"
        "Parameters:\n"
        "  url=ADDRESS            the page to open or convert (web address, local path)\n"
        "  cmd=savetopdf          convert the page to PDF without a window (also saveaspdf)\n"
        "  toFile=/abs/out.pdf    the PDF file to write; without it a display and the\n"
        "                         save dialog are needed\n"
        "  searchEndpoint=URL     where text that is no address is searched\n"
        "\n"
        "Conversion options (a conversion refuses unknown or repeated parameters):\n"
        "  loadTimeout=60         longest wait for the page to load (seconds, or 500ms)\n"
        "  pdfTimeout=60          longest wait for the PDF\n"
        "  settle=0               wait after the load before printing\n"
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
        "\n"
        "On every failure no file is left (an existing target stays as it was) and one\n"
        "line \"lanternview: <why>\" goes to standard error.\n");
}

QByteArray VersionText()
{
    return QByteArray("Lanternview " LV_PROGRAM_VERSION "\n") + "Qt " + qVersion()
        + " (built with " QT_VERSION_STR ")\n" + EngineVersionText().toUtf8() + '\n';
}

} // namespace lv
