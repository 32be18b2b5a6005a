#pragma once

#include <QByteArray>

namespace lv {

// The text unchanged when it has at most maxChars bytes; otherwise its first
// maxChars UTF-8 code points followed by "..." when the cut dropped anything.
// Used for the window caption (80), the frame's title label (60) and tab
// captions (25).
QByteArray ShortenText(const QByteArray& text, int maxChars);

} // namespace lv
