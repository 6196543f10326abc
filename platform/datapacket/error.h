#pragma once

#include "platform/files/messageerror.h"

namespace dpk {

// Every failure of the data-packet layer: bad files, bad values, bad filter texts, misuse of
// the cursor. The message is Italian and names the file (when there is one) and the reason.
class Error : public files::MessageError {
public:
    using MessageError::MessageError;
};

} // namespace dpk
