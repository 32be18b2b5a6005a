#include "core/BrowserConfig.h"

namespace lv {

// Out of line, so the list and log destructors are compiled once, not in
// every unit that holds a record.
TWebViewConfigRec::~TWebViewConfigRec() = default;

std::uint16_t NextTabNumber(TWebViewConfigRec& Config)
{
    if (++Config.LastTabNumber == NoTab)
        ++Config.LastTabNumber;
    return Config.LastTabNumber;
}

} // namespace lv
