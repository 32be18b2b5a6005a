/*
 * Turns the text of one page option at a time into fields of TPdfPageOptions, and afterwards
 * checks the margins against the paper. ReadPdfPageOption lower-cases the name, picks the branch
 * for it and hands the text to a small strict reader for numbers, switches, page numbers or
 * template files. A branch writes to the options after its whole value has passed, so a refused
 * value leaves them as they were. CheckPdfPageOptions has to wait until all options are read,
 * because page size, orientation and margins may come in any order and limit one another.
 */
#include "core/PdfPageOptions.h"

#include "core/Files.h"
#include "core/Strings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

struct TPaperSize {
    const char* Name;
    double WidthMm;
    double HeightMm;
};

// Portrait sizes, width first. The landscape option leaves them alone; CheckPdfPageOptions swaps
// the sides when it needs them.
constexpr TPaperSize PaperSizes[] = {
    {"A3", 297, 420},         {"A4", 210, 297},     {"A5", 148, 210},
    {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}, {"Tabloid", 279.4, 431.8},
};

// ReadPdfPageOption compares against lower-case literals of its own, so a new option needs an
// entry here and a branch there; with the entry alone it is listed and then refused as unknown.
constexpr const char* OptionNames[] = {"pageSize", "landscape", "margins", "pages",
                                       "background", "header", "footer", "outline",
                                       "tagged", "preferCssPageSize", "scale", "media"};

// Paper larger than this is no paper; margins beyond it no margins.
constexpr double MaxPaperMm = 5000;
// Lower limit of a typed WIDTHxHEIGHTmm size; margins may go down to 0.
constexpr double MinPaperMm = 10;
// Has six digits, which the length check in ReadPageNumber relies on.
constexpr int MaxPage = 100000;
constexpr double MinScale = 0.1;
constexpr double MaxScale = 2;

QByteArray Lower(const QByteArray& text)
{
    return text.toLower(); // ASCII only for QByteArray
}

// A plain decimal number: digits with at most one point, nothing else (no
// sign, exponent, "inf" or decimal comma).
bool ReadDecimal(const QByteArray& text, double& value)
{
    // A lone point would pass the character loop below although it holds no digit.
    if (text.isEmpty() || text == "." || text.count('.') > 1)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    bool ok = false;
    // A very long run of digits can leave the range of a double, hence both checks on the result.
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A plain decimal number of millimetres.
bool ReadMillimetres(QByteArray text, double& value)
{
    // Blanks go before the unit is cut off, not after: "10mm" and " 10 " are read, while "10 mm"
    // leaves "10 " and is refused. The unit must be in lower case here; pageSize lower-cases its
    // text first, margins does not.
    text = text.trimmed();
    if (text.endsWith("mm"))
        text.chop(2);
    return ReadDecimal(text, value);
}

// Empty text counts as on, so an option given without a value switches its feature on.
bool ReadSwitch(const QByteArray& text, bool& value)
{
    const QByteArray t = text.trimmed();
    if (t == "1" || t.isEmpty())
        value = true;
    else if (t == "0")
        value = false;
    else
        return false;
    return true;
}

bool ReadPageNumber(const QByteArray& text, int& page)
{
    const QByteArray t = text.trimmed();
    // Six digits at most, so toInt cannot overflow: "000007" is page 7, "0000007" is refused.
    if (t.isEmpty() || t.size() > 6)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    page = t.toInt();
    return page >= 1 && page <= MaxPage;
}

QByteArray Number(double mm)
{
    // Six significant digits without trailing zeros: 215.9 stays "215.9" and 297 becomes "297".
    return QByteArray::number(mm, 'g', 6);
}

// The template a header= or footer= file holds, or why it cannot be used.
// The checks run on the opened file itself, so a file swapped for a folder
// or a pipe between a look and the read cannot slip through, and the open
// never waits for a pipe's writer.
QByteArray ReadTemplateFile(const QByteArray& path, QByteArray& content)
{
    // open() takes a C string and would stop at the NUL, opening a file other than the one named.
    if (path.contains('\0'))
        return "no such file";
    // O_NONBLOCK is what keeps the open from waiting on a pipe; O_NOCTTY keeps a terminal given as
    // path from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int why = errno;
        return why == ENOENT || why == ENOTDIR ? QByteArray("no such file")
                                               : QByteArray(std::strerror(why));
    }
    TFileHandle file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    const QByteArray tooLarge =
        "it is larger than " + QByteArray::number(MaxTemplateBytes / 1024 / 1024) + " MiB";
    // Refuses a large file before a buffer of its size is allocated.
    if (st.st_size > MaxTemplateBytes)
        return tooLarge;
    // Read to the end, not to the size fstat gave: a file that grew since is
    // refused when it grew too large, never cut short.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    // The buffer has one byte more than fstat reported. An unchanged file of 100 bytes gets 101:
    // the first read can fill 100, the next returns 0 and ends the loop without a resize.
    qint64 done = 0;
    for (;;) {
        // A full buffer means the file has grown. It is enlarged once, to one byte past the limit;
        // when that is full too, the file is too large and the size check after the loop refuses
        // it.
        if (done == bytes.size()) {
            if (done > MaxTemplateBytes)
                break;
            bytes.resize(MaxTemplateBytes + 1);
        }
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        // A signal interrupted the read before any byte arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        if (n == 0)
            break;
        done += n;
    }
    if (done > MaxTemplateBytes)
        return tooLarge;
    // Drops the spare bytes, which were never initialised and must not reach the UTF-8 check.
    bytes.truncate(done);
    // The engine takes the template as text; other bytes would turn into
    // replacement characters on the page without a word.
    if (!IsValidUtf8(bytes))
        return "it is not UTF-8 text";
    content = bytes;
    return {};
}

// The path as the message shows it: a relative one with the folder it was
// looked for in, since a batch or a script may run somewhere unexpected.
QByteArray ShownPath(const QByteArray& path)
{
    const QByteArray quoted = "\"" + path + "\"";
    if (path.startsWith('/'))
        return quoted;
    return quoted + " (in " + QFile::encodeName(QDir::currentPath()) + ")";
}

// Reads into a local first, so html keeps its former template when the file is refused.
bool ReadTemplateOption(const QByteArray& name, const QByteArray& value, QByteArray& html,
                        QByteArray& error)
{
    const QByteArray path = Trimmed(value);
    if (path.isEmpty()) {
        error = name + " needs a file name (an HTML template)";
        return false;
    }
    QByteArray content;
    const QByteArray why = ReadTemplateFile(path, content);
    if (!why.isEmpty()) {
        error = name + ": cannot read " + ShownPath(path) + ": " + why;
        return false;
    }
    html = content;
    return true;
}

} // namespace

QList<QByteArray> PdfPageOptionNames()
{
    QList<QByteArray> names;
    for (const char* name : OptionNames)
        names << name;
    return names;
}

bool IsPdfPageOption(const QByteArray& name)
{
    for (const char* known : OptionNames)
        if (Lower(name) == Lower(known))
            return true;
    return false;
}

// The branches parse the trimmed text, but messages quote name and value as the user typed them.
// Giving an option twice replaces the earlier value.
bool ReadPdfPageOption(const QByteArray& name, const QByteArray& value, TPdfPageOptions& options,
                       QByteArray& error)
{
    const QByteArray key = Lower(name);
    const QByteArray text = value.trimmed();
    if (key == "pagesize") {
        for (const TPaperSize& paper : PaperSizes) {
            if (Lower(text) == Lower(paper.Name)) {
                options.SizeName = paper.Name;
                options.WidthMm = paper.WidthMm;
                options.HeightMm = paper.HeightMm;
                return true;
            }
        }
        // For "200x100mm" the x is at index 3, the width reads from "200" and the height from
        // "100mm". Lower-casing first lets "200X100MM" through as well. The text must end in mm;
        // after the width the unit is optional.
        const QByteArray lower = Lower(text);
        const qsizetype x = lower.indexOf('x');
        double width = 0, height = 0;
        if (lower.endsWith("mm") && x > 0 && ReadMillimetres(lower.left(x), width)
            && ReadMillimetres(lower.mid(x + 1), height) && width >= MinPaperMm
            && height >= MinPaperMm && width <= MaxPaperMm && height <= MaxPaperMm) {
            // An empty name marks a custom size; otherwise a former "A4" would stay beside the new
            // measures.
            options.SizeName.clear();
            options.WidthMm = width;
            options.HeightMm = height;
            return true;
        }
        error = "pageSize must be A3, A4, A5, Letter, Legal, Tabloid or WIDTHxHEIGHTmm (10 to 5000 "
                "mm each), not \"" + value + "\"";
        return false;
    }
    // Maps names to members so that the on/off options share one branch. The keys must be lower
    // case, because key is.
    const struct {
        const char* Key;
        bool TPdfPageOptions::*Field;
    } switches[] = {{"landscape", &TPdfPageOptions::Landscape},
                    {"background", &TPdfPageOptions::Background},
                    {"outline", &TPdfPageOptions::Outline},
                    {"tagged", &TPdfPageOptions::Tagged},
                    {"prefercsspagesize", &TPdfPageOptions::PreferCssPageSize}};
    for (const auto& sw : switches) {
        if (key != sw.Key)
            continue;
        bool on = false;
        if (!ReadSwitch(text, on)) {
            error = name + " must be 0 or 1, not \"" + value + "\"";
            return false;
        }
        options.*sw.Field = on;
        return true;
    }
    if (key == "header")
        return ReadTemplateOption(name, value, options.HeaderHtml, error);
    if (key == "footer")
        return ReadTemplateOption(name, value, options.FooterHtml, error);
    if (key == "scale") {
        double scale = 0;
        // Both limits are allowed values themselves.
        if (!ReadDecimal(text, scale) || scale < MinScale || scale > MaxScale) {
            error = name + " must be a number from 0.1 to 2, not \"" + value + "\"";
            return false;
        }
        options.Scale = scale;
        return true;
    }
    if (key == "media") {
        const QByteArray media = Lower(text);
        if (media != "print" && media != "screen") {
            error = name + " must be print or screen, not \"" + value + "\"";
            return false;
        }
        options.ScreenMedia = media == "screen";
        return true;
    }
    if (key == "margins") {
        const QList<QByteArray> parts = text.split(',');
        QList<double> mm;
        for (const QByteArray& part : parts) {
            double v = 0;
            // Stopping early leaves mm shorter than parts, which the comparison below catches. For
            // "10,a,10,10" mm holds one value of four; without that comparison it would pass as a
            // single margin for all sides.
            if (!ReadMillimetres(part, v) || v > MaxPaperMm)
                break;
            mm << v;
        }
        if (mm.size() != parts.size() || (mm.size() != 1 && mm.size() != 4)) {
            error = "margins must be one value or top,right,bottom,left in millimetres, not \""
                + value + "\"";
            return false;
        }
        if (mm.size() == 1)
            mm = {mm[0], mm[0], mm[0], mm[0]};
        options.TopMm = mm[0];
        options.RightMm = mm[1];
        options.BottomMm = mm[2];
        options.LeftMm = mm[3];
        return true;
    }
    if (key == "pages") {
        // "1-3,5" becomes {1,3} and {5,5}. Ranges keep the order typed, and overlapping or
        // repeated ones are not merged.
        QList<std::pair<int, int>> ranges;
        for (const QByteArray& part : text.split(',')) {
            const qsizetype dash = part.indexOf('-');
            int from = 0, to = 0;
            bool ok;
            if (dash < 0) {
                ok = ReadPageNumber(part, from);
                to = from;
            } else {
                // Splitting at the first dash makes "-3" fail on its empty start and "1-2-3" on
                // its end "2-3"; "3-1" fails the order test.
                ok = ReadPageNumber(part.left(dash), from) && ReadPageNumber(part.mid(dash + 1), to)
                    && from <= to;
            }
            if (!ok) {
                error = "pages must be page numbers and ranges like 1-3,5, not \"" + value + "\"";
                return false;
            }
            ranges.append({from, to});
        }
        options.Pages = ranges;
        return true;
    }
    error = "unknown page option " + name;
    return false;
}

bool CheckPdfPageOptions(const TPdfPageOptions& options, QByteArray& error)
{
    const double width = options.Landscape ? options.HeightMm : options.WidthMm;
    const double height = options.Landscape ? options.WidthMm : options.HeightMm;
    // Margins that use up a side exactly are refused too: A4 landscape is 297 x 210, so 105 at the
    // top and 105 at the bottom leave 0.
    if (options.LeftMm + options.RightMm >= width || options.TopMm + options.BottomMm >= height) {
        error = "margins leave no room on the page: " + Number(options.TopMm) + ","
            + Number(options.RightMm) + "," + Number(options.BottomMm) + ","
            + Number(options.LeftMm) + " mm on " + Number(width) + " x " + Number(height) + " mm";
        return false;
    }
    return true;
}

} // namespace lv
