#include "engine/EngineEvents.h"

#include <utility>

namespace lv {

TWVWebResourceRequestedEventArgs::TWVWebResourceRequestedEventArgs(QString uri, QString method,
                                                                   TWVResourceKind kind)
    : FUri(std::move(uri)), FMethod(std::move(method)), FKind(kind)
{
}

bool TWVWebResourceRequestedEventArgs::SetResponse(int statusCode, const QString& reasonPhrase)
{
    // Only a real HTTP status can stand for an answer; anything else would leave
    // the caller believing the request was refused when it was not.
    if (statusCode < 100 || statusCode > 999)
        return false;
    FResponseStatus = statusCode;
    FResponseReason = reasonPhrase;
    return true;
}

} // namespace lv
