#pragma once

#include <string>

#include "core/result.hpp"

namespace velmoria {

struct AudioState;
struct ContextDetector;

// Pins the context named by `context_type` (a name or alias, any case) and switches the beat at
// once; an empty text or "auto" hands control back to detection. Answers the context's name or
// "auto", or "Unknown: {}" with the text as sent.
Result<std::string> set_manual_override(const std::string& context_type, AudioState& audio,
                                        ContextDetector& detector);

std::string resume_auto_detect(ContextDetector& detector);

}  // namespace velmoria
