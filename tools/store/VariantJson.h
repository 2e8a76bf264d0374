// Conversion of store entries to JSON text.
#pragma once

#include <string>

#include "engine/base/Variant.h"

// Writes a map as one JSON object with its keys in byte order, so that output is stable.
std::string variantMapToJson(const engine::VariantMap& entries);
