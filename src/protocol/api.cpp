/*
 * Turns each protocol error code into the fixed name used for it in text. A name can differ from
 * its enumerator: InvalidTicket gives "InvalidSessionTicket" and Internal gives "InternalError",
 * so renaming an enumerator leaves the text alone.
 */
#include "protocol/api.h"

namespace cadence::protocol {

std::string_view error_name(Error e) {
  switch (e) {
    case Error::InvalidRequest: return "InvalidRequest";
    case Error::RequestTooLarge: return "RequestTooLarge";
    case Error::NotFound: return "NotFound";
    case Error::NotAuthenticated: return "NotAuthenticated";
    case Error::InvalidTicket: return "InvalidSessionTicket";
    case Error::ExpiredTicket: return "ExpiredSessionTicket";
    case Error::AccountNotFound: return "AccountNotFound";
    case Error::InvalidPlatformCode: return "InvalidPlatformCode";
    case Error::PlatformSignInOff: return "PlatformSignInDisabled";
    case Error::InvalidTitleId: return "InvalidTitleId";
    case Error::LinkedToOtherPlayer: return "LinkedAccountAlreadyClaimed";
    case Error::NotLinked: return "AccountNotLinked";
    case Error::FunctionNotFound: return "FunctionNotFound";
    case Error::InvalidArgument: return "InvalidArgument";
    case Error::InvalidDisplayName: return "InvalidDisplayName";
    case Error::InvalidStatisticName: return "InvalidStatisticName";
    case Error::StorageFailed: return "StorageFailed";
    case Error::Internal: return "InternalError";
    case Error::ConnectionFailed: return "ConnectionFailed";
    case Error::BadAnswer: return "BadAnswer";
  }
  // Reached only by a value outside the cases, such as 1999 cast to Error. The switch has no
  // default, so a compiler that warns about unhandled enumerators can point at a newly added code.
  return "Unknown";
}

}  // namespace cadence::protocol
