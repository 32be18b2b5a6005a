#include "core/PdfPageOptions.h"

#include <cmath>

namespace lv {

namespace {

struct TPaperSize {
    const char* Name;
    double WidthMm;
    double HeightMm;
};

constexpr TPaperSize PaperSizes[] = {
    {"A3", 297, 420},         {"A4", 210, 297},     {"A5", 148, 210},
    {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}, {"Tabloid", 279.4, 431.8},
};

constexpr const char* OptionNames[] = {"pageSize", "landscape", "margins", "pages", "background"};

// Paper larger than this is no paper; margins beyond it no margins.
constexpr double MaxPaperMm = 5000;
constexpr double MinPaperMm = 10;
constexpr int MaxPage = 100000;

QByteArray Lower(const QByteArray& text)
{
    return text.toLower(); // ASCII only for QByteArray
}

// A plain decimal number of millimetres: digits with at most one point.
bool ReadMillimetres(QByteArray text, double& value)
{
    text = text.trimmed();
    if (text.endsWith("mm"))
        text.chop(2);
    if (text.isEmpty() || text.count('.') > 1)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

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
    return QByteArray::number(mm, 'g', 6);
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
        const QByteArray lower = Lower(text);
        const qsizetype x = lower.indexOf('x');
        double width = 0, height = 0;
        if (lower.endsWith("mm") && x > 0 && ReadMillimetres(lower.left(x), width)
            && ReadMillimetres(lower.mid(x + 1), height) && width >= MinPaperMm
            && height >= MinPaperMm && width <= MaxPaperMm && height <= MaxPaperMm) {
            options.SizeName.clear();
            options.WidthMm = width;
            options.HeightMm = height;
            return true;
        }
        error = "pageSize must be A3, A4, A5, Letter, Legal, Tabloid or WIDTHxHEIGHTmm (10 to 5000 "
                "mm each), not \"" + value + "\"";
        return false;
    }
    if (key == "landscape" || key == "background") {
        bool on = false;
        if (!ReadSwitch(text, on)) {
            error = name + " must be 0 or 1, not \"" + value + "\"";
            return false;
        }
        (key == "landscape" ? options.Landscape : options.Background) = on;
        return true;
    }
    if (key == "margins") {
        const QList<QByteArray> parts = text.split(',');
        QList<double> mm;
        for (const QByteArray& part : parts) {
            double v = 0;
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
        QList<std::pair<int, int>> ranges;
        for (const QByteArray& part : text.split(',')) {
            const qsizetype dash = part.indexOf('-');
            int from = 0, to = 0;
            bool ok;
            if (dash < 0) {
                ok = ReadPageNumber(part, from);
                to = from;
            } else {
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
    if (options.LeftMm + options.RightMm >= width || options.TopMm + options.BottomMm >= height) {
        error = "margins leave no room on the page: " + Number(options.TopMm) + ","
            + Number(options.RightMm) + "," + Number(options.BottomMm) + ","
            + Number(options.LeftMm) + " mm on " + Number(width) + " x " + Number(height) + " mm";
        return false;
    }
    return true;
}

} // namespace lv
