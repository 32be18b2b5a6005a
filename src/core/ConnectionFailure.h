#pragma once

// Why a connection to a host could not be made, as the network guard saw it
// when it tried on the engine's behalf. The engine only learns that its proxy
// failed; the guard knows the cause and keeps it for the error page.

namespace lv {

enum class TConnectionFailure {
    cfNone,         // nothing failed, or nothing is known
    cfRefused,      // the host answered, but nothing takes connections at the port
    cfHostNotFound, // the name resolves to no address
    cfTimedOut,     // no answer in time
    cfUnreachable,  // no way to the host or its network
};

} // namespace lv
