#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <utility>

// The page options of a PDF conversion (pageSize, landscape, margins, pages,
// background, and what only the maintained Chromium engine does: header,
// footer, outline, tagged, preferCssPageSize, scale, media), read from their
// command-line text and checked before anything starts. Sizes and margins are
// millimetres.

namespace lv {

struct TPdfPageOptions {
    QByteArray SizeName = "A4"; // a standard size's name; empty for WIDTHxHEIGHTmm
    double WidthMm = 210;       // portrait width
    double HeightMm = 297;      // portrait height
    bool Landscape = false;
    double TopMm = 10;
    double RightMm = 10;
    double BottomMm = 10;
    double LeftMm = 10;
    QList<std::pair<int, int>> Pages; // 1-based, both ends included; empty = all
    bool Background = true;           // background colours and images
    // What only the maintained Chromium engine can do (see the conversion's
    // engine check): header and footer templates (HTML, read from the files
    // header= and footer= name; empty = none), bookmarks from headings, a
    // tagged (accessible) PDF, the page size of the page's own @page rule,
    // a scale factor and the media the page is laid out for.
    QByteArray HeaderHtml;
    QByteArray FooterHtml;
    bool Outline = false;
    bool Tagged = false;
    bool PreferCssPageSize = false;
    double Scale = 1.0;               // 0.1 .. 2
    bool ScreenMedia = false;         // media=screen instead of print
};

// A header or footer template larger than this is refused.
inline constexpr qint64 MaxTemplateBytes = 1024 * 1024;

// The option names, as the usage lists them.
QList<QByteArray> PdfPageOptionNames();
// Whether name (any letter case) is one of them.
bool IsPdfPageOption(const QByteArray& name);

// Reads one option: pageSize (A3, A4, A5, Letter, Legal, Tabloid or
// WIDTHxHEIGHTmm), landscape (0 or 1), margins (one value or
// top,right,bottom,left), pages ("1-3,5"), background (0 or 1), header and
// footer (a file, relative to the working directory, whose UTF-8 text of at
// most MaxTemplateBytes becomes the template), outline, tagged and
// preferCssPageSize (0 or 1), scale (0.1 to 2), media (print or screen).
// False, with the option left as it was and one line naming it in error, for
// anything else. Call CheckPdfPageOptions once all are read.
bool ReadPdfPageOption(const QByteArray& name, const QByteArray& value, TPdfPageOptions& options,
                       QByteArray& error);

// Whether the margins leave room to print on the page as oriented. False
// with the reason.
bool CheckPdfPageOptions(const TPdfPageOptions& options, QByteArray& error);

} // namespace lv
