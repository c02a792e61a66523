#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vorlen::server {

// Scripted conversations that stand in for recognised speech: the demo library and the
// fast-forward test hook use them. `variant` picks one of a few scripts.
class SampleContent
{
public:
    static nlohmann::ordered_json transcript(int variant);
};

} // namespace vorlen::server
