#pragma once

#include <QByteArray>
#include <QString>

// What a frame shows about its state next to the page title: how many
// requests its page had refused, and the switches that are off. The texts
// are German as written, or their translation (context "StateMarkers") when
// the program speaks another language.

namespace lv {

struct TFrameState {
    int Blocked = 0;          // requests refused since the last top-level navigation
    bool Offline = false;
    bool ScriptOff = false;
    bool BlockerOff = false;  // the ad blocker is off although a block list is loaded
    int ZoomPercent = 100;    // the page's zoom; shown when it is not 100
    bool Editing = false;     // the page is in edit mode (its text can be changed)
};

// "3 blockiert"; empty for 0 or less.
QByteArray BlockedCountText(int Blocked);

// The markers in a fixed order, joined by " · ": "Bearbeiten · 3 blockiert ·
// Offline · JS aus · Blocker aus · Zoom 90 %", each present only when it
// applies; empty when none does.
QByteArray FrameStateMarkers(const TFrameState& State);

// The frame's title line: the (already shortened) title, then the markers
// after " — "; the markers alone without a title, the title alone without
// markers. A marker that says what the title says already ("Offline" on a
// page titled "Offline") is left out, so nothing reads twice.
QByteArray FrameTitleLine(const QByteArray& Title, const QByteArray& Markers);

// The tab's tooltip: the title, with "3 blockiert" on a line of its own
// below it when the page had refused anything.
QByteArray TabToolTipText(const QByteArray& Title, int Blocked);

// An address as a person reads it: a local file's path ("/tmp/a b.html"),
// any other address with its percent-encoding undone; empty for an empty
// address and for about:blank.
QString ReadableAddress(const QByteArray& Address);

// The title to show for a page: the engine names a page without a title by
// its address, percent-encoded ("file:///tmp/a%20b.html", or the tail of
// it); such a title reads as the address does (ReadableAddress). Any other
// title is returned as it is.
QByteArray ShownTitle(const QByteArray& Title, const QByteArray& Address);

// The title for the window caption, to which the window system appends
// " — <program>": a title that starts with the program's name and a dash or
// colon ("Lanternview – Startseite") loses that beginning ("Startseite"), so
// the name is not shown twice.
QByteArray WindowCaptionTitle(const QByteArray& Title, const QByteArray& ProgramName);

// A tab's caption: the title; without one the readable address; a tab with
// neither (nothing loaded yet, about:blank) says "Neuer Tab".
QString TabCaptionText(const QByteArray& Title, const QByteArray& Address);

} // namespace lv
