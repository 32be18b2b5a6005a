#pragma once

#include <QByteArray>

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
};

// "3 blockiert"; empty for 0 or less.
QByteArray BlockedCountText(int Blocked);

// The markers in a fixed order, joined by " · ": "3 blockiert · Offline ·
// JS aus · Blocker aus", each present only when it applies; empty when none does.
QByteArray FrameStateMarkers(const TFrameState& State);

// The frame's title line: the (already shortened) title, then the markers
// after " — "; the markers alone without a title, the title alone without
// markers.
QByteArray FrameTitleLine(const QByteArray& Title, const QByteArray& Markers);

// The tab's tooltip: the title, with "3 blockiert" on a line of its own
// below it when the page had refused anything.
QByteArray TabToolTipText(const QByteArray& Title, int Blocked);

} // namespace lv
