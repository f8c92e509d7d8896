#pragma once

// The formats of the type table, one descriptor per decoder named in
// PictureTypes.def (nerumbo::picture::formats::Png …). Each format family
// defines its own; only the table and the fuzzers name them.

#include "PictureFormat.h"

namespace nerumbo::picture::formats {

#define NERUMBO_PICTURE_TYPE(decoder, extensions, caption, message) extern const PictureFormat decoder;
#include "PictureTypes.def"
#undef NERUMBO_PICTURE_TYPE

} // namespace nerumbo::picture::formats
