#pragma once

#include <QByteArray>
#include <QString>

// The pure side of the page exports: the script that reads the live document
// out of the page, the decoding of its escaped result, the saved HTML file's
// content and the file names proposed in the save dialogs.

namespace lv {

// Reads document.documentElement.outerHTML with every UTF-16 code unit in
// U+0000-U+001F and U+007F-U+FFFF, and each of " ' < > ~ \, written as "~"
// and four lower-case hex digits. The result is printable ASCII without quote
// or backslash, so it crosses the engine's JSON result untouched.
extern const QByteArray SaveHtmlScript;

// Inverse of SaveHtmlScript's escaping: "~" with four hex digits (either
// case) is one UTF-16 code unit, written as UTF-8; an escaped high surrogate
// directly followed by an escaped low surrogate is the one character of the
// pair. An escaped surrogate without its partner becomes U+FFFD. Every other
// byte, including a "~" without four hex digits after it, is copied.
QByteArray DecodeTildeHex(const QByteArray& text);

// The bytes of a saved HTML file, built from the script's JSON result and the
// frame's address: "<!DOCTYPE html>", CR, the header comment naming the
// address, CR, the decoded document. Empty when there is nothing to save
// (empty result, or an empty string between the quotes).
QByteArray SavedHtmlContent(const QString& resultJson, const QByteArray& address);

// Proposed file names from the shown page. The title is trimmed and made a
// portable file name (SanitizeFileName: invisible controls removed, "_" for
// forbidden characters and leading dots, at most 80 characters and 255 bytes
// with the extension), then ".pdf" or ".png" is appended (also to a title that
// ends in ".pdf"); an empty result proposes "Document.pdf" or "Screenshot.png".
// A proposed name never starts with a dot.
QByteArray ProposedPdfFileName(const QByteArray& documentTitle);
QByteArray ProposedPngFileName(const QByteArray& documentTitle);

// The HTML export's proposal: the last part of the address (after its last
// "\", "/" or ":"), or the trimmed title when that part is empty, made a valid
// file name the same way, with its extension replaced by ".html" (a leading
// dot becomes "_", so ".htaccess" gives "_htaccess.html"). Empty gives "Page.html"; the start-page template's name
// becomes "StartPage.html", so saving the edited template gives the user's
// own start page.
QByteArray ProposedHtmlFileName(const QByteArray& address, const QByteArray& documentTitle);

} // namespace lv
