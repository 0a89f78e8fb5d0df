// The one interface between the line scanner and the banner: every token the
// scanner makes is handed to emit. The banner implements it; tests record
// tokens with their own sink.
#pragma once

#include "banner/token.h"

namespace muntal {

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  // The token and its text are valid only during the call.
  virtual void emit(const Token& token) = 0;
};

}  // namespace muntal
