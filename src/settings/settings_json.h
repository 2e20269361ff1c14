#pragma once
// settings.json: the text of one Saved record and back.
#include <string>
#include <string_view>

#include "native/result.h"
#include "settings/saved.h"

namespace talvor {

// Appends the pretty text of `saved` to `out`: two-space indent, every key in
// file order, no line break after the closing brace. Cannot fail.
void settings_to_json(const Saved& saved, std::string& out);

// Reads a whole settings text (an object, or an array of the values in key
// order); missing keys take their defaults, unknown keys are skipped. Any
// fault gives the error alone, never a partly read record.
Result<Saved> settings_from_json(std::string_view text);

}  // namespace talvor
