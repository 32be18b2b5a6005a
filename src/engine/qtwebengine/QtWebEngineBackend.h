// Entry to the Qt WebEngine backend. This header stays free of WebEngine
// types so the engine interface can name the real engine as its default.
#pragma once

namespace lv {
class TWVEngine;
namespace qtwebengine {

// The process's real engine; lives until the process ends.
TWVEngine& RealWVEngine();

} // namespace qtwebengine
} // namespace lv
